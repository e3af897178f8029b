// A read-only view of an audio window as the filter holds it: interleaved
// sample frames of 8-bit unsigned or 16-bit signed samples, one channel read.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>

namespace base {

// 8-bit samples are unsigned around this middle value; every reader of them
// subtracts it.
constexpr int32_t kUnsigned8Middle = 128;

struct WindowSamples {
  const uint8_t* data = nullptr;
  int32_t len = 0;                // sample frames
  int32_t sample_frame_bytes = 0; // all channels of one sample frame
  int32_t channel = 0;            // which interleaved channel is read
  bool int16 = true;              // else 8-bit unsigned

  // Sample i as a signed value: -32768..32767, or -128..127 for 8-bit audio.
  int32_t operator()(int32_t i) const {
    const uint8_t* frame = data + static_cast<int64_t>(i) * sample_frame_bytes;
    if (int16) {
      int16_t s;
      std::memcpy(&s, frame + 2 * channel, sizeof s);
      return s;
    }
    return static_cast<int32_t>(frame[channel]) - kUnsigned8Middle;
  }
};

// A plain span of samples, read as 16-bit audio reaches the filter: each
// value pinned to the 16-bit range. The command decodes its own conditioned
// windows through it, with the module's kernel and no copy.
struct SampleSpan {
  const int32_t* data = nullptr;
  int32_t len = 0;

  int32_t operator()(int32_t i) const { return std::clamp<int32_t>(data[i], INT16_MIN, INT16_MAX); }
};

}  // namespace base
