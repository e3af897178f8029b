// Puts itself between a filter and its child when the child's audio is of a
// sample type the filter does not read, and delivers the audio converted.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "filter/host_interface.h"

namespace filter {

// One source sample as a float, by source type: 8-bit unsigned centred on 128,
// signed integers scaled to [-1, 1), floats unchanged, anything else silence.
float sample_to_float(int src_type, const uint8_t* sample);
// A float sample as 16-bit, saturating; not-a-number reads as the bottom.
// Inline: the command converts every sample of a stream with it.
inline int16_t float_to_int16(float f) {
  // In double, so that x + 0.5 is exact and truncation sees the true value.
  double x = static_cast<double>(f) * 32768.0;
  if (!(x > -32768.0)) return -32768;  // also NaN
  if (x >= 32767.0) return 32767;
  return static_cast<int16_t>(std::trunc(x + 0.5));
}

class SampleTypeConverter : public GenericVideoFilter {
 public:
  // The clip itself when it has no audio or its type is one of `accepted`,
  // otherwise a converter to `target` around it.
  static PClip Create(PClip clip, int accepted, int target);

  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override;

 private:
  SampleTypeConverter(PClip clip, int target);

  uint8_t src_type;
  int32_t src_sample_bytes;
  std::vector<uint8_t> raw_buffer;
  std::vector<float> float_buffer;
  int64_t capacity = 0;  // sample frames both buffers hold
};

}  // namespace filter
