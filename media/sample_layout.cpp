/*
 * host_sample_type picks the output type; append_host_samples grows the buffer by that type's size
 * and then picks the matching copy or conversion. The two switches have to agree: a case that
 * writes a wider type than host_sample_type reports would run past the space just added. Packed
 * input is handled as one run of samples, planar input channel by channel.
 */
#include "media/sample_layout.h"

#include <cstring>

#include "filter/host_interface.h"

namespace media {

// Dropping the planar flag first lets one case serve both forms, such as S16 and S16P.
int host_sample_type(AVSampleFormat format) {
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
      return SAMPLE_INT8;
    case AV_SAMPLE_FMT_S16:
      return SAMPLE_INT16;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S64:
      return SAMPLE_INT32;
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_DBL:
      return SAMPLE_FLOAT;
    default:
      return 0;
  }
}

namespace {

// Stores go through memcpy: the caller's buffer need not be aligned for Out.
template <class In, class Out, class Convert>
void interleave(const uint8_t* const* planes, bool planar, int channels, int count, uint8_t* out, Convert convert) {
  auto put = [out](size_t i, Out v) { std::memcpy(out + i * sizeof(Out), &v, sizeof v); };
  if (!planar) {
    const In* in = reinterpret_cast<const In*>(planes[0]);
    // Widened before multiplying, so that a long block cannot overflow int.
    size_t n = static_cast<size_t>(count) * static_cast<size_t>(channels);
    for (size_t i = 0; i < n; ++i) put(i, convert(in[i]));
    return;
  }
  for (int c = 0; c < channels; ++c) {
    const In* in = reinterpret_cast<const In*>(planes[c]);
    // Sample i of channel c lands at i * channels + c: in stereo, sample 3 of channel 1 goes to
    // slot 7.
    for (int i = 0; i < count; ++i) put(static_cast<size_t>(i) * channels + c, convert(in[i]));
  }
}

// Samples the host takes as they are: packed ones copy whole, planar ones interleave.
template <class T>
void keep_type(const uint8_t* const* planes, bool planar, int channels, int count, uint8_t* out, size_t bytes) {
  if (!planar) {
    std::memcpy(out, planes[0], bytes);
    return;
  }
  interleave<T, T>(planes, true, channels, count, out, [](T v) { return v; });
}

}  // namespace

void append_host_samples(AVSampleFormat format, const uint8_t* const* planes, int channels, int count,
                         std::vector<uint8_t>& out) {
  const int type = host_sample_type(format);
  const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(channels) * bytes_per_sample(type);
  const size_t at = out.size();
  out.resize(at + bytes);
  // Nothing to write, so the planes are not looked at.
  if (bytes == 0) return;
  // Taken after the resize, which may move the buffer.
  uint8_t* dst = out.data() + at;
  // A single planar channel has the same bytes as packed audio, so it takes the shorter path.
  const bool planar = av_sample_fmt_is_planar(format) && channels > 1;
  const AVSampleFormat packed = av_get_packed_sample_fmt(format);

  switch (packed) {
    case AV_SAMPLE_FMT_U8:
      keep_type<uint8_t>(planes, planar, channels, count, dst, bytes);
      break;
    case AV_SAMPLE_FMT_S16:
      keep_type<int16_t>(planes, planar, channels, count, dst, bytes);
      break;
    case AV_SAMPLE_FMT_S32:
      keep_type<int32_t>(planes, planar, channels, count, dst, bytes);
      break;
    case AV_SAMPLE_FMT_FLT:
      keep_type<float>(planes, planar, channels, count, dst, bytes);
      break;
    case AV_SAMPLE_FMT_DBL:
      interleave<double, float>(planes, planar, channels, count, dst, [](double v) { return static_cast<float>(v); });
      break;
    case AV_SAMPLE_FMT_S64:
      interleave<int64_t, int32_t>(planes, planar, channels, count, dst,
                                   [](int64_t v) { return static_cast<int32_t>(v >> 32); });
      break;
    default:
      std::memset(dst, 0, bytes);
      break;
  }
}

}  // namespace media
