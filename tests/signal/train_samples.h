// Pulse-train samples in the decoder's scale, made from synth's train, with
// optional seeded noise: the fixtures of the signal tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "synth/pulse_train.h"

namespace signal_test {

struct TrainSamples {
  synth::PulseTrainParams train;
  int32_t rate = 48000;
  int32_t full_scale = 32767;  // 127 for 8-bit samples
  double noise = 0.0;          // standard deviation, as a fraction of full scale
  uint32_t seed = 1;
};

inline std::vector<int32_t> make_samples(const TrainSamples& p, int64_t first, int64_t count) {
  synth::PulseTrain train(p.train);
  std::vector<double> shape(static_cast<size_t>(count));
  train.shape(first, p.rate, shape);
  std::mt19937 rng(p.seed);
  std::normal_distribution<double> gauss(0.0, p.noise);
  std::vector<int32_t> out(shape.size());
  const int32_t lo = p.full_scale == 127 ? -128 : -32768;
  for (size_t i = 0; i < shape.size(); ++i) {
    double v = train.level_of(shape[i]) + (p.noise > 0.0 ? gauss(rng) : 0.0);
    const auto s = static_cast<int32_t>(std::lround(v * p.full_scale));
    out[i] = std::clamp(s, lo, p.full_scale);
  }
  return out;
}

// Reads `s` as a clip of that length reads it: silence before and after.
// `s` must outlive the reader.
inline auto reader_of(const std::vector<int32_t>& s) {
  return [&s](int64_t start, std::span<int32_t> out) {
    for (size_t i = 0; i < out.size(); ++i) {
      const int64_t k = start + static_cast<int64_t>(i);
      out[i] = k >= 0 && k < static_cast<int64_t>(s.size()) ? s[static_cast<size_t>(k)] : 0;
    }
  };
}

}  // namespace signal_test
