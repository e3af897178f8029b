/*
 * Turns a finished flyby analysis into the command's output, as readable text or as JSON.
 * flyby_text writes a summary line and then five lines for each pass, and plus_minus picks the
 * decimals of its uncertain values. flyby_json takes its figures from the same pass reports but
 * leaves them unrounded, so a change to what a pass reports has to be made in both functions.
 */
#include "cli/flyby_report.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace cli {

namespace {

// vsnprintf stops at the buffer's size, so a result holds at most 511 bytes.
std::string format(const char* f, ...) {
  char text[512];
  va_list args;
  va_start(args, f);
  std::vsnprintf(text, sizeof text, f, args);
  va_end(args);
  return text;
}

std::string sound_text(const flyby::FlybyAnalysis& a, const FlybyHeading& h) {
  if (h.temperature) return format("speed of sound %.1f m/s (air at %g °C)", a.speed_of_sound, *h.temperature);
  return format("speed of sound %.1f m/s (the Doppler readout's)", a.speed_of_sound);
}

}  // namespace

std::string plus_minus(double value, double sigma, int decimals) {
  // A sigma of 0.034 has log10 of about -1.47, floored to -2, which gives 1 + 2 = 3 decimals and
  // "0.034". A sigma of 25 would give 0 and is raised to `decimals`, which must not exceed 6, the
  // upper bound of the clamp. Zero, NaN and infinity have no usable logarithm and keep `decimals`
  // as passed.
  if (sigma > 0.0 && std::isfinite(sigma))
    decimals = std::clamp(1 - static_cast<int>(std::floor(std::log10(sigma))), decimals, 6);
  return format("%.*f ± %.*f", decimals, value, decimals, sigma);
}

std::string flyby_text(const flyby::FlybyAnalysis& a, const FlybyHeading& h) {
  std::string out = format("%s: %zu pass%s; %s\n", h.input.c_str(), a.passes.size(), a.passes.size() == 1 ? "" : "es",
                           sound_text(a, h).c_str());
  for (size_t i = 0; i < a.passes.size(); ++i) {
    const flyby::PassReport& p = a.passes[i];
    const double v = p.speed.value, s = p.speed.sigma;
    out += format("pass %zu: closest at %.2f s (heard at %.2f s)\n", i + 1, p.t0.value, p.heard_at_s);
    // Sigma is scaled by the same factor as the speed, and each unit then gets its own number of
    // decimals.
    out += format("  speed     %s m/s (%s km/h, %s mph)\n", plus_minus(v, s, 2).c_str(),
                  plus_minus(v * kKmhPerMs, s * kKmhPerMs, 1).c_str(), plus_minus(v * kMphPerMs, s * kMphPerMs, 1).c_str());
    out += format("  note      %s Hz at rest", plus_minus(p.f0.value, p.f0.sigma, 2).c_str());
    if (p.harmonic > 1)
      out += format(", followed at harmonic %d (%.2f Hz), stronger than the fundamental", p.harmonic,
                    p.fit.f0.value);
    out += "\n";
    out += format("  closest   %s m from the microphone\n", plus_minus(p.distance.value, p.distance.sigma, 1).c_str());
    out += format("  fit       %s: %.2f Hz rms over %d points (%d set aside)%s%s\n", p.poor ? "POOR" : "good",
                  p.fit.rms_hz, p.fit.points - p.fit.rejected, p.fit.rejected, p.poor ? "; " : "",
                  p.poor ? p.poor_reason.c_str() : "");
  }
  return out;
}

std::string flyby_json(const flyby::FlybyAnalysis& a, const FlybyHeading& h) {
  using nlohmann::json;
  // nlohmann::json sorts an object's keys by name, so the order of the assignments below does not
  // show in the output. It writes a NaN or infinite number as null.
  json doc;
  doc["input"] = h.input;
  doc["speed_of_sound_ms"] = a.speed_of_sound;
  doc["temperature_c"] = h.temperature ? json(*h.temperature) : json(nullptr);
  json passes = json::array();
  for (const flyby::PassReport& p : a.passes) {
    json j;
    j["closest_at_s"] = p.t0.value;
    j["closest_at_sigma_s"] = p.t0.sigma;
    j["heard_at_s"] = p.heard_at_s;
    j["speed_ms"] = p.speed.value;
    j["speed_sigma_ms"] = p.speed.sigma;
    j["speed_kmh"] = p.speed.value * kKmhPerMs;
    j["speed_sigma_kmh"] = p.speed.sigma * kKmhPerMs;
    j["speed_mph"] = p.speed.value * kMphPerMs;
    j["speed_sigma_mph"] = p.speed.sigma * kMphPerMs;
    j["f0_hz"] = p.f0.value;
    j["f0_sigma_hz"] = p.f0.sigma;
    j["harmonic"] = p.harmonic;
    j["followed_hz"] = p.fit.f0.value;
    j["distance_m"] = p.distance.value;
    j["distance_sigma_m"] = p.distance.sigma;
    // Pairs that each begin with a string become a JSON object. The reason is null for a good fit,
    // so the key is there either way.
    j["fit"] = {{"quality", p.poor ? "poor" : "good"},
                {"rms_hz", p.fit.rms_hz},
                {"points", p.fit.points - p.fit.rejected},
                {"set_aside", p.fit.rejected},
                {"reason", p.poor ? json(p.poor_reason) : json(nullptr)}};
    passes.push_back(j);
  }
  doc["passes"] = passes;
  return doc.dump(2) + "\n";
}

}  // namespace cli
