// Fly-by samples made in code: synth's tone with the fly-by geometry, white
// noise at a chosen level, and the true figures to compare with.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "synth/tone.h"

namespace flyby_test {

struct PassCase {
  double speed = 40.0;     // m/s
  double distance = 20.0;  // m
  double note = 1000.0;    // Hz at rest
  int harmonics = 1;
  double snr_db = 200.0;   // in the two octaves around the note; 200: no noise
  int rate = 16000;
  double seconds = 0.0;    // 0: long enough to reach both levels
};

// Long enough for the note to come within a few percent of its levels
// before and after, and for the track to hold both.
inline double pass_seconds(const PassCase& c) {
  if (c.seconds > 0.0) return c.seconds;
  return std::clamp(2.0 * (2.0 + 6.0 * c.distance / c.speed), 6.0, 60.0);
}

// The tone passes mid-clip.
inline std::vector<float> pass_samples(const PassCase& c, unsigned seed = 1) {
  synth::ToneParams p;
  p.frequency_hz = c.note;
  p.level = 0.5;
  p.fly_by_speed_ms = c.speed;
  p.fly_by_distance_m = c.distance;
  p.fly_by_at_s = pass_seconds(c) / 2.0;
  p.harmonics = c.harmonics;
  const synth::Tone tone(p);
  std::vector<double> x(static_cast<size_t>(pass_seconds(c) * c.rate));
  tone.fill(0, c.rate, x);
  double power = 0.0;
  for (double v : x) power += v * v;
  power /= static_cast<double>(x.size());
  // White noise spreads evenly up to half the rate; its share in the band
  // from half the note to twice it is 1.5 note / (rate / 2).
  const double band_share = std::min(1.0, 1.5 * c.note / (c.rate / 2.0));
  const double sigma = std::sqrt(power / std::pow(10.0, c.snr_db / 10.0) / band_share);
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, sigma);
  std::vector<float> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) out[i] = static_cast<float>(x[i] + noise(random));
  return out;
}

}  // namespace flyby_test
