// What `quorvane flyby` prints: each pass's time, speed (m/s, km/h, mph)
// with its uncertainty, the note at rest, the closest distance and how well
// the curve fits; or the same as a JSON document.
#pragma once

#include <optional>
#include <string>

#include "flyby/flyby_analysis.h"

namespace cli {

struct FlybyHeading {
  std::string input;                  // as the user named it
  std::optional<double> temperature;  // °C, when the speed of sound came from it
};

// "47.01 ± 0.0026": the uncertainty to two significant digits, and the
// value to the same place (at least `decimals` places).
std::string plus_minus(double value, double sigma, int decimals);

std::string flyby_text(const flyby::FlybyAnalysis& a, const FlybyHeading& h);
std::string flyby_json(const flyby::FlybyAnalysis& a, const FlybyHeading& h);

constexpr double kKmhPerMs = 3.6;
constexpr double kMphPerMs = 1.0 / 0.44704;

}  // namespace cli
