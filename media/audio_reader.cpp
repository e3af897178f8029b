#include "media/audio_reader.h"

#include <algorithm>
#include <cstring>

#include "filter/host_interface.h"
#include "media/media_error.h"
#include "media/sample_layout.h"

namespace media {

namespace {

// How far from the cache a read may land and still be reached by decoding
// forward instead of seeking, and how much is kept behind the latest read
// (the filter's windows overlap the previous frame's audio).
constexpr int64_t kForwardSeconds = 4;
constexpr int64_t kKeepSeconds = 4;

}  // namespace

AudioReader::AudioReader(const std::string& path, int stream, int64_t origin)
    : path_(path), in_(path, stream), origin_(origin) {
  frame_ = make_frame();
  rate_ = in_.decoder->sample_rate;
  channels_ = in_.decoder->ch_layout.nb_channels;
  AVSampleFormat format = in_.decoder->sample_fmt;
  // Some decoders tell their output format only with the first frame.
  const bool learn = format == AV_SAMPLE_FMT_NONE;
  if (learn && receive()) format = static_cast<AVSampleFormat>(frame_->format);
  sample_type_ = host_sample_type(format);
  if (rate_ <= 0 || channels_ <= 0 || sample_type_ == 0)
    throw MediaError("cannot read the audio of '" + path_ + "': its " + avcodec_get_name(in_.stream->codecpar->codec_id) +
                     " stream has no usable sample format, rate or channel count");
  frame_bytes_ = channels_ * bytes_per_sample(sample_type_);
  silence_ = sample_type_ == SAMPLE_INT8 ? 0x80 : 0;
  if (learn) append();
}

bool AudioReader::decode_more() {
  if (!receive()) return false;
  append();
  return true;
}

bool AudioReader::receive() {
  return in_.receive(frame_.get());
}

void AudioReader::append() {
  int64_t position = next_position_;
  if (position < 0) {
    int64_t ts = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
    position = ts == AV_NOPTS_VALUE ? 0 : av_rescale_q(ts - origin_, in_.stream->time_base, AVRational{1, rate_});
  }
  next_position_ = position + frame_->nb_samples;
  if (drop_first_) {
    drop_first_ = false;
    return;
  }
  int count = frame_->nb_samples;
  // A frame whose layout differs from the stream's (a mid-stream change) reads as silence.
  const bool usable = frame_->ch_layout.nb_channels == channels_ &&
                      host_sample_type(static_cast<AVSampleFormat>(frame_->format)) == sample_type_;
  if (!cache_valid_) {
    cache_.clear();
    // Audio before the first picture is not part of the clip: the overlap rule below drops it.
    cache_start_ = std::max<int64_t>(position, 0);
    cache_valid_ = true;
  }
  // Keep the cache contiguous: a frame that starts past the cache end leaves silence between.
  int64_t gap = position - cache_end();
  if (gap > 0) cache_.resize(cache_.size() + static_cast<size_t>(gap * frame_bytes_), silence_);
  int64_t skip = gap < 0 ? -gap : 0;  // overlap with what the cache holds already
  if (skip >= count) return;
  size_t at = cache_.size();
  if (usable) {
    append_host_samples(static_cast<AVSampleFormat>(frame_->format), frame_->extended_data, channels_, count, cache_);
  } else {
    cache_.resize(at + static_cast<size_t>(count) * frame_bytes_, silence_);
  }
  if (skip > 0)
    cache_.erase(cache_.begin() + static_cast<ptrdiff_t>(at),
                 cache_.begin() + static_cast<ptrdiff_t>(at + skip * frame_bytes_));
}

void AudioReader::restart(int64_t target) {
  seek_target_ = target;
  // Raw times that jump name more than one place: such a file is read from its start.
  from_start_ = target <= rate_ / 2 || !seeks_by_timestamp(in_.format.get());
  drop_first_ = !from_start_;
  if (from_start_) {
    // Back to the start by opening the stream afresh, not by a seek: a seek
    // to the start lands after a codec's priming packets (AAC in mp4), and
    // on a damaged file it may land nowhere. A fresh decoder decodes exactly
    // what the first read did.
    const int index = in_.stream->index;
    in_ = StreamDecoder(path_, index);
  } else {
    // A little before the target, so that a seek to the packet before it still covers it.
    const int64_t ts =
        origin_ + av_rescale_q(target - rate_ / 2, AVRational{1, rate_}, in_.stream->time_base);
    int rc = av_seek_frame(in_.format.get(), in_.stream->index, ts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) avformat_seek_file(in_.format.get(), -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
    in_.restart();
  }
  next_position_ = -1;
  cache_valid_ = false;
  cache_.clear();
}

void AudioReader::trim(int64_t keep_from) {
  int64_t drop = keep_from - cache_start_;
  // Only drop in large steps so the memmove stays rare.
  if (drop <= 0 || drop < static_cast<int64_t>(rate_) * kKeepSeconds) return;
  // Past the end of the stream the reads run ahead of everything decoded:
  // the whole cache goes, and its start moves on to stay where reads are.
  const int64_t held = static_cast<int64_t>(cache_.size()) / frame_bytes_;
  cache_.erase(cache_.begin(), cache_.begin() + static_cast<ptrdiff_t>(std::min(drop, held) * frame_bytes_));
  cache_start_ = keep_from;
  from_start_ = false;  // what lies before the cache now needs a seek
}

void AudioReader::read(void* buffer, int64_t start, int64_t count) {
  if (count <= 0) return;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  std::memset(out, silence_, static_cast<size_t>(count * frame_bytes_));
  const int64_t end = start + count;
  const int64_t forward = static_cast<int64_t>(rate_) * kForwardSeconds;
  if (cache_valid_) {
    const bool behind = start < cache_start_ && !from_start_;
    if (behind || start > cache_end() + forward) restart(start);
  } else if (start < seek_target_ && !from_start_) {
    // The last seek (far past the end, say) decoded nothing, so the decoder
    // stands at the end of the stream: a read before it must seek again.
    restart(start);
  }
  if (!cache_valid_) {
    // Nothing decoded since the last seek: decode the first frame kept to learn where we are.
    while (!cache_valid_)
      if (!decode_more()) return;
    if (start < cache_start_ && !from_start_) {
      // The seek landed past the request: go back to the very start.
      restart(0);
      if (!decode_more()) return;
    }
  }
  while (cache_end() < end && decode_more()) {
    // Decoding a long way forward (from the start of a file that is not
    // sought in) keeps only what the read needs.
    trim(start - static_cast<int64_t>(rate_) * kKeepSeconds);
  }
  if (!cache_valid_) return;
  int64_t from = std::max(start, cache_start_);
  int64_t to = std::min(end, cache_end());
  if (to > from)
    std::memcpy(out + (from - start) * frame_bytes_, cache_.data() + (from - cache_start_) * frame_bytes_,
                static_cast<size_t>((to - from) * frame_bytes_));
  trim(start - static_cast<int64_t>(rate_) * kKeepSeconds);
}

}  // namespace media
