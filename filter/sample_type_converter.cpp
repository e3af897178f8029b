/*
 * Converts a clip's audio to 16-bit as it is requested. Create either hands the clip back or wraps
 * it, and the wrapper reports the target type in its own vi. Each GetAudio call reads the child's
 * raw samples into one buffer, turns them into floats in a second, then writes the caller's buffer
 * from those.
 */
#include "filter/sample_type_converter.h"

#include <cmath>
#include <cstring>

#include "base/window_samples.h"

namespace filter {

float sample_to_float(int src_type, const uint8_t* sample) {
  switch (src_type) {
    case SAMPLE_INT8:
      // Byte 0 gives -1.0, 128 gives 0.0 and 255 gives 0.9921875.
      return static_cast<float>(static_cast<int32_t>(sample[0]) - base::kUnsigned8Middle) * 0.0078125f;
    case SAMPLE_INT16: {
      int16_t s;
      std::memcpy(&s, sample, sizeof s);
      return static_cast<float>(s) * 0x1p-15f;
    }
    case SAMPLE_INT24: {
      // Little-endian, sign in the top bit of the third byte.
      int32_t v = sample[0] | (sample[1] << 8) | (sample[2] << 16);
      // Bytes FF FF FF read as 0xFFFFFF and become -1.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) * 0x1p-23f;
    }
    case SAMPLE_INT32: {
      int32_t v;
      std::memcpy(&v, sample, sizeof v);
      return static_cast<float>(static_cast<double>(v) * 0x1p-31);
    }
    case SAMPLE_FLOAT: {
      float f;
      std::memcpy(&f, sample, sizeof f);
      return f;
    }
    default:
      return 0.0f;
  }
}

PClip SampleTypeConverter::Create(PClip clip, int accepted, int target) {
  const VideoInfo& vi = clip->GetVideoInfo();
  if (vi.audio_samples_per_second == 0) return clip;
  // accepted is a bit mask: with 8- and 16-bit accepted (3), 24-bit (4) shares no bit and is
  // wrapped.
  if (vi.sample_type & accepted) return clip;
  return new SampleTypeConverter(std::move(clip), target);
}

SampleTypeConverter::SampleTypeConverter(PClip clip, int target)
    : GenericVideoFilter(std::move(clip)),
      src_type(static_cast<uint8_t>(vi.sample_type)),
      src_sample_bytes(bytes_per_sample(vi.sample_type)) {
  // Must follow the initialisers above, which take the source type from vi before it is
  // overwritten.
  vi.sample_type = target;
}

void SampleTypeConverter::GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) {
  if (count <= 0) return;
  const int64_t channels = vi.nchannels;
  // Counted in sample frames, not samples; the buffers only grow, so shorter requests use just
  // their front part.
  if (capacity < count) {
    raw_buffer.assign(static_cast<size_t>(src_sample_bytes * count * channels), 0);
    float_buffer.assign(static_cast<size_t>(count * channels), 0.0f);
    capacity = count;
  }
  child->GetAudio(raw_buffer.data(), start, count, env);

  const int64_t samples = count * channels;
  for (int64_t i = 0; i < samples; ++i) {
    float_buffer[i] = sample_to_float(src_type, raw_buffer.data() + i * src_sample_bytes);
  }
  // The only target in this program is 16-bit.
  auto* out = static_cast<int16_t*>(buf);
  for (int64_t i = 0; i < samples; ++i) out[i] = float_to_int16(float_buffer[i]);
}

}  // namespace filter
