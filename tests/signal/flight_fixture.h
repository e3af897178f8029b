// A short stereo recording as a camera makes it: the pulse train on one
// channel, a voice-like sound on the other, 16-bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "tests/signal/train_samples.h"

namespace signal_test {

// A vowel-like sound: a wavering fundamental with many harmonics, in
// syllables, and a little breath noise. `amplitude` of full scale.
inline std::vector<double> voice(int64_t count, int32_t rate, double amplitude, uint32_t seed = 3) {
  std::vector<double> v(static_cast<size_t>(count));
  std::mt19937 rng(seed);
  std::normal_distribution<double> breath(0.0, 0.02);
  double phase = 0.0;
  for (int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f0 =
        150.0 + 40.0 * std::sin(2 * std::numbers::pi * 0.7 * t) + 8.0 * std::sin(2 * std::numbers::pi * 5.5 * t);
    phase += 2 * std::numbers::pi * f0 / rate;
    double s = 0.0;
    for (int h = 1; h <= 24; ++h) {
      // Two formants, around 700 Hz and 1800 Hz.
      const double f = h * f0;
      const double g =
          std::exp(-std::pow((f - 700.0) / 300.0, 2)) + 0.5 * std::exp(-std::pow((f - 1800.0) / 400.0, 2)) + 0.05;
      s += g * std::sin(h * phase) / h;
    }
    const double syllable = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * 3.0 * t);
    v[static_cast<size_t>(i)] = amplitude * (syllable * s * 0.8 + breath(rng));
  }
  return v;
}

struct Flight {
  int32_t rate = 48000;
  int32_t channels = 2;
  int32_t train_channel = 0;  // from 0
  double voice_amplitude = 0.3;
  synth::PulseTrainParams train;
};

// Interleaved 16-bit samples; the train's channel is exactly what
// make_samples gives for it.
inline std::vector<int16_t> make_flight(const Flight& f, int64_t count) {
  TrainSamples p;
  p.train = f.train;
  p.rate = f.rate;
  const std::vector<int32_t> train = make_samples(p, 0, count);
  const std::vector<double> other = voice(count, f.rate, f.voice_amplitude);
  std::vector<int16_t> out(static_cast<size_t>(count * f.channels));
  for (int64_t i = 0; i < count; ++i)
    for (int32_t ch = 0; ch < f.channels; ++ch)
      out[static_cast<size_t>(i * f.channels + ch)] =
          ch == f.train_channel
              ? static_cast<int16_t>(train[static_cast<size_t>(i)])
              : static_cast<int16_t>(std::lround(std::clamp(other[static_cast<size_t>(i)], -1.0, 1.0) * 32767));
  return out;
}

inline std::vector<int32_t> channel_of(const std::vector<int16_t>& interleaved, int32_t channels, int32_t channel) {
  std::vector<int32_t> out(interleaved.size() / static_cast<size_t>(channels));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = interleaved[i * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
  return out;
}

}  // namespace signal_test
