#include "flyby/doppler_curve.h"

#include <algorithm>
#include <cmath>

namespace flyby {

// r(u)² = v² (u − t0)² + d², and (t − u)² c² = r(u)²: a quadratic in u whose
// smaller root is the emission before t.
double emitted_at(const PassGeometry& g, double c, double t_s) {
  const double v = g.speed_ms, d = g.distance_m;
  const double s = t_s - g.t0_s;
  if (v == 0.0) return t_s - std::abs(d) / c;
  const double a = c * c - v * v;
  const double u = (c * c * s - std::sqrt(v * v * c * c * s * s + a * d * d)) / a;
  return u + g.t0_s;
}

double heard_hz(const PassGeometry& g, double c, double t_s) {
  const double v = g.speed_ms;
  const double x = v * (emitted_at(g, c, t_s) - g.t0_s);  // along the path, negative while approaching
  const double r = std::sqrt(x * x + g.distance_m * g.distance_m);
  const double cos_theta = r > 0.0 ? -x / r : 0.0;
  return g.f0_hz * c / (c - v * cos_theta);
}

double speed_of_sound_at(double celsius) { return 331.3 * std::sqrt(1.0 + celsius / 273.15); }

}  // namespace flyby
