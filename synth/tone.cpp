#include "synth/tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/speed_of_sound.h"

namespace synth {

// Straight flight past the listener: distance r(u) = sqrt(v² u² + d²) at source
// time u from the closest point. Sound heard at s (from the same point) left
// at u with s - u = r(u) / c; squared this is a quadratic in u whose smaller
// root is the one before s.
double Tone::emitted_at(double t_s) const {
  const double v = p_.fly_by_speed_ms;
  if (v == 0.0) return t_s;
  const double c = base::kSpeedOfSound, d = p_.fly_by_distance_m;
  const double s = t_s - p_.fly_by_at_s;
  const double a = c * c - v * v;
  const double u = (c * c * s - std::sqrt(v * v * c * c * s * s + a * d * d)) / a;
  return u + p_.fly_by_at_s;
}

double Tone::approach_speed(double t_s) const {
  const double v = p_.fly_by_speed_ms;
  if (v == 0.0) return 0.0;
  const double u = emitted_at(t_s) - p_.fly_by_at_s;
  const double x = v * u;  // along-track position, negative while approaching
  return -v * x / std::sqrt(x * x + p_.fly_by_distance_m * p_.fly_by_distance_m);
}

double Tone::heard_frequency(double t_s) const {
  return p_.frequency_hz * base::kSpeedOfSound / (base::kSpeedOfSound - approach_speed(t_s));
}

void Tone::fill(int64_t first, int32_t rate, std::span<double> out) const {
  if (p_.frequency_hz <= 0.0) {
    std::fill(out.begin(), out.end(), 0.0);
    return;
  }
  // Overtones that would be heard at or above half the rate are left out:
  // sampled, they would fold back as tones of other pitches.
  const double c = base::kSpeedOfSound, v = std::abs(p_.fly_by_speed_ms);
  const double highest_heard = p_.frequency_hz * (v < c ? c / (c - v) : 1.0);
  int overtones = 1;
  double weight = 1.0, sum = 0.0;
  double weights[kMaxHarmonics];
  for (int k = 1; k <= std::clamp(p_.harmonics, 1, kMaxHarmonics); ++k) {
    if (k > 1 && highest_heard * k >= rate / 2.0) break;
    weights[k - 1] = weight;
    sum += weight;
    weight *= kOvertoneRatio;
    overtones = k;
  }
  for (size_t j = 0; j < out.size(); ++j) {
    const double t = static_cast<double>(first + static_cast<int64_t>(j)) / rate;
    // The phase of a steady tone would lose precision over long clips if
    // taken from t alone; reduce the cycle count first.
    double cycles = p_.frequency_hz * emitted_at(t);
    cycles -= std::floor(cycles);
    double v = std::sin(2.0 * std::numbers::pi * cycles);
    for (int k = 2; k <= overtones; ++k) {
      double ck = cycles * k;
      ck -= std::floor(ck);
      v += weights[k - 1] * std::sin(2.0 * std::numbers::pi * ck);
    }
    out[j] = p_.level * v / sum;
  }
}

}  // namespace synth
