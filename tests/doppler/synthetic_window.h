// Synthetic mono 16-bit audio windows for the peak search: tones placed
// exactly on transform bins, so their spectra are known in advance.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "base/window_samples.h"

struct Tone {
  int32_t bin;
  double amplitude;
};

// Interleaved 16-bit bytes of `channels` channels; the tones go on channel 0,
// every other channel holds `other`.
inline std::vector<uint8_t> tone_bytes(int32_t len, int32_t fft_size, const std::vector<Tone>& tones,
                                       int32_t channels = 1, int16_t other = 0) {
  std::vector<uint8_t> bytes(static_cast<size_t>(len) * 2 * static_cast<size_t>(channels));
  for (int32_t m = 0; m < len; ++m) {
    double x = 0.0;
    for (const Tone& t : tones) x += t.amplitude * std::cos(2.0 * std::numbers::pi * t.bin * m / fft_size);
    for (int32_t c = 0; c < channels; ++c) {
      const int16_t s = c == 0 ? static_cast<int16_t>(std::lround(x)) : other;
      std::memcpy(&bytes[(static_cast<size_t>(m) * channels + c) * 2], &s, 2);
    }
  }
  return bytes;
}

inline base::WindowSamples mono16(const std::vector<uint8_t>& bytes) {
  return base::WindowSamples{bytes.data(), static_cast<int32_t>(bytes.size() / 2), 2, 0, true};
}
