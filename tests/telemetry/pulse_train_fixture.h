// Clip audio carrying a servo pulse train: 16-bit samples, the train on the
// first channel (the others silent). The audio is cut into periods of a
// fixed number of samples; each period holds a 10 ms pause, then one pulse
// frame of the widths that `widths_of(period)` gives, then the low level.
// A window that starts at a period's start therefore decodes exactly that
// period's widths, when the rate makes them whole samples (100 kHz: any
// multiple of 10 us).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace telemetry_test {

using namespace telemetry;

constexpr int16_t kTrainLow = -16000;
constexpr int16_t kTrainHigh = 16000;

inline std::vector<uint8_t> pulse_train_audio(int32_t rate, int32_t samples_per_period, int32_t periods,
                                              int32_t nchannels,
                                              const std::function<std::vector<int32_t>(int32_t)>& widths_of) {
  auto samples_for_us = [rate](int64_t us) { return us * rate / 1000000; };
  std::vector<int16_t> train(static_cast<size_t>(samples_per_period) * periods, kTrainLow);
  for (int32_t p = 0; p < periods; ++p) {
    const int64_t base = static_cast<int64_t>(p) * samples_per_period;
    int64_t edge = base + samples_for_us(10000);
    const std::vector<int32_t> widths = widths_of(p);
    for (size_t k = 0; k <= widths.size(); ++k) {
      // The edge sample sits on the threshold, so the edge is at its time.
      train[static_cast<size_t>(edge)] = (kTrainLow + kTrainHigh) / 2;
      for (int64_t h = 1; h < samples_for_us(300); ++h) train[static_cast<size_t>(edge + h)] = kTrainHigh;
      if (k < widths.size()) edge += samples_for_us(widths[k]);
    }
  }
  std::vector<uint8_t> bytes(train.size() * 2 * static_cast<size_t>(nchannels), 0);
  for (size_t i = 0; i < train.size(); ++i) {
    const auto v = static_cast<uint16_t>(train[i]);
    bytes[i * 2 * nchannels] = static_cast<uint8_t>(v & 0xFF);
    bytes[i * 2 * nchannels + 1] = static_cast<uint8_t>(v >> 8);
  }
  return bytes;
}

}  // namespace telemetry_test
