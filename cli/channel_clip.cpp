/*
 * Presents one channel of a chosen audio stream as the mono sound of a clip that otherwise keeps
 * the properties of its picture source. GetAudio and read_samples share one path: read_raw fetches
 * interleaved samples, channel_samples extracts the channel as integers, and the conditioner, if
 * there is one, sits on top. The scratch buffers are members, so reads on one instance must not
 * overlap.
 */
#include "cli/channel_clip.h"

#include <algorithm>
#include <cstring>

#include "base/window_samples.h"
#include "filter/sample_type_converter.h"

namespace cli {

ChannelClip::ChannelClip(PClip pictures, std::unique_ptr<media::AudioReader> reader,
                         const media::AudioStreamInfo& stream, int channel, bool condition,
                         const sig::TrainEvidence* known)
    : pictures_(std::move(pictures)),
      reader_(std::move(reader)),
      channel_(channel - 1),
      source_type_(reader_->sample_type()),
      vi_(pictures_->GetVideoInfo()) {
  vi_.audio_samples_per_second = reader_->rate();
  vi_.nchannels = 1;
  // 8-bit sound stays 8-bit; every other type is announced as 16-bit, the scale channel_samples
  // converts it to.
  vi_.sample_type = source_type_ == SAMPLE_INT8 ? SAMPLE_INT8 : SAMPLE_INT16;
  // With an unknown length, the picture source's own sample count stays in place.
  if (stream.samples >= 0) vi_.num_audio_samples = stream.samples;
  // The callback captures `this`, so the object must stay at one address while the conditioner
  // exists.
  if (condition)
    conditioned_ = std::make_unique<sig::ConditionedReader>(
        [this](int64_t start, std::span<int32_t> out) { read_raw(start, out); }, reader_->rate(), known,
        stream.samples, stream.lossy ? sig::Coding::lossy : sig::Coding::lossless);
}

void channel_samples(const uint8_t* interleaved, int channels, int channel, int type, std::span<int32_t> out) {
  const int bytes = bytes_per_sample(type);
  // A stride is one sample of every channel: in 16-bit stereo it is 4 bytes, and channel index 1
  // starts at byte 2.
  const size_t stride = static_cast<size_t>(channels * bytes);
  const uint8_t* s = interleaved + static_cast<size_t>(channel * bytes);
  // One loop a type: this runs over every sample of the stream.
  switch (type) {
    case SAMPLE_INT8:
      for (size_t i = 0; i < out.size(); ++i, s += stride) out[i] = static_cast<int32_t>(s[0]) - base::kUnsigned8Middle;
      break;
    case SAMPLE_INT16:
      for (size_t i = 0; i < out.size(); ++i, s += stride) {
        int16_t v;
        // Copied bytewise because the buffer promises no alignment for the sample type.
        std::memcpy(&v, s, sizeof v);
        out[i] = v;
      }
      break;
    case SAMPLE_FLOAT:
      for (size_t i = 0; i < out.size(); ++i, s += stride) {
        float v;
        std::memcpy(&v, s, sizeof v);
        out[i] = filter::float_to_int16(v);
      }
      break;
    default:
      for (size_t i = 0; i < out.size(); ++i, s += stride)
        out[i] = filter::float_to_int16(filter::sample_to_float(type, s));
  }
}

void ChannelClip::read_raw(int64_t start, std::span<int32_t> out) {
  const int channels = reader_->channels();
  interleaved_.resize(out.size() * static_cast<size_t>(channels * bytes_per_sample(source_type_)));
  reader_->read(interleaved_.data(), start, static_cast<int64_t>(out.size()));
  channel_samples(interleaved_.data(), channels, channel_, source_type_, out);
}

void ChannelClip::read_samples(int64_t start, std::span<int32_t> out) {
  if (conditioned_)
    conditioned_->read(start, out);
  else
    read_raw(start, out);
}

void ChannelClip::GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment*) {
  if (count <= 0) return;
  samples_.resize(static_cast<size_t>(count));
  read_samples(start, samples_);
  if (vi_.sample_type == SAMPLE_INT8) {
    auto* out = static_cast<uint8_t*>(buf);
    for (size_t i = 0; i < samples_.size(); ++i)
      out[i] = static_cast<uint8_t>(std::clamp(samples_[i], -base::kUnsigned8Middle, base::kUnsigned8Middle - 1) + base::kUnsigned8Middle);
  } else {
    auto* out = static_cast<int16_t*>(buf);
    // Clamping precedes the narrowing, so 40000 becomes 32767 and does not wrap to -25536.
    for (size_t i = 0; i < samples_.size(); ++i) out[i] = static_cast<int16_t>(std::clamp(samples_[i], -32768, 32767));
  }
}

}  // namespace cli
