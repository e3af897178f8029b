// Small synthetic pulse windows for the decoder, built sample by sample on
// the decoder's own time grid (sample i at i x (1e9 / rate) ns), so widths
// that are whole steps come out exact.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/window_samples.h"
#include "telemetry/channel_table.h"

namespace telemetry_test {

using namespace telemetry;

class PulseWave {
 public:
  PulseWave(int32_t rate, int32_t low, int32_t high) : ns_(1000000000 / rate), low_(low), high_(high) {}

  int64_t step_ns() const { return ns_; }
  int32_t mid() const { return (low_ + high_) / 2; }

  // The low level for `us` microseconds (rounded down to whole steps).
  PulseWave& low_for(int64_t us) {
    for (int64_t k = 0; k < us * 1000 / ns_; ++k) s_.push_back(low_);
    return *this;
  }
  // A rising edge, then the pulse's high level for 100 us (at least one
  // sample), then low until `us` after the edge. The edge sample defaults to
  // the threshold, which puts the edge exactly on that sample's time.
  PulseWave& pulse(int64_t us) { return pulse_with_edge(us, mid()); }
  PulseWave& pulse_with_edge(int64_t us, int32_t edge_sample) {
    const int64_t n = us * 1000 / ns_;
    const int64_t high_samples = 100000 / ns_ > 0 ? 100000 / ns_ : 1;
    for (int64_t k = 0; k < n; ++k) s_.push_back(k == 0 ? edge_sample : k < high_samples ? high_ : low_);
    return *this;
  }
  // A complete pulse frame: one pulse per width and the pulse that ends the last.
  PulseWave& frame(std::initializer_list<int32_t> widths_us) {
    for (int32_t w : widths_us) pulse(w);
    return pulse(200);
  }
  PulseWave& raw(std::initializer_list<int32_t> samples) {
    s_.insert(s_.end(), samples);
    return *this;
  }

  const std::vector<int32_t>& samples() const { return s_; }

 private:
  int64_t ns_;
  int32_t low_, high_;
  std::vector<int32_t> s_;
};

// Window bytes as the filter holds them: mono 16-bit signed, or 8-bit
// unsigned (value + 128).
inline std::vector<uint8_t> window_bytes(const std::vector<int32_t>& samples, bool int16) {
  std::vector<uint8_t> bytes;
  for (int32_t s : samples) {
    if (int16) {
      const auto v = static_cast<uint16_t>(static_cast<int16_t>(s));
      bytes.push_back(static_cast<uint8_t>(v & 0xFF));
      bytes.push_back(static_cast<uint8_t>(v >> 8));
    } else {
      bytes.push_back(static_cast<uint8_t>(s + 128));
    }
  }
  return bytes;
}

inline base::WindowSamples window_view(const std::vector<uint8_t>& bytes, bool int16) {
  const int32_t frame_bytes = int16 ? 2 : 1;
  return base::WindowSamples{bytes.data(), static_cast<int32_t>(bytes.size()) / frame_bytes, frame_bytes, 0, int16};
}

// A table as the filter starts it, with every value slot holding a marker
// so that slots the decoder must not write show.
constexpr int32_t kUntouched = 7777;
inline ChannelTable fresh_table() {
  ChannelTable t;
  for (int k = 1; k <= kChannelSlots; ++k) {
    t.value[k] = kUntouched;
    t.neutral[k] = kNeutralPulseUs;
    t.min[k] = INT32_MAX;
    t.max[k] = INT32_MIN;
  }
  return t;
}

}  // namespace telemetry_test
