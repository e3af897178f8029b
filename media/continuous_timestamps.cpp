/*
 * Rewrites packet times in place as packets pass through correct() in reading order. Each call
 * applies the stream's offset so far, tests the result for a jump, and updates the track by which
 * the stream's next packet is judged.
 */
#include "media/continuous_timestamps.h"

#include <algorithm>

namespace media {

bool seeks_by_timestamp(const AVFormatContext* format) {
  return !(format->iformat && (format->iformat->flags & AVFMT_TS_DISCONT));
}

ContinuousTimestamps::ContinuousTimestamps(const AVFormatContext* format)
    : format_(format), active_(!seeks_by_timestamp(format)) {}

void ContinuousTimestamps::restart() {
  tracks_.clear();
  jumped_ = false;
}

void ContinuousTimestamps::correct(AVPacket* packet) {
  if (!active_ || packet->stream_index < 0 || packet->stream_index >= static_cast<int>(format_->nb_streams)) return;
  // Streams can appear while such a file is being read, so the tracks grow with them.
  if (tracks_.size() < format_->nb_streams) tracks_.resize(format_->nb_streams);
  Track& t = tracks_[static_cast<size_t>(packet->stream_index)];
  const AVRational tb = format_->streams[packet->stream_index]->time_base;
  if (packet->pts != AV_NOPTS_VALUE) packet->pts += t.offset;
  if (packet->dts != AV_NOPTS_VALUE) packet->dts += t.offset;
  const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
  if (dts == AV_NOPTS_VALUE) return;
  if (t.latest != AV_NOPTS_VALUE) {
    const int64_t back = av_rescale_q(kBackwardUs, AVRational{1, AV_TIME_BASE}, tb);
    const int64_t ahead = av_rescale_q(kForwardUs, AVRational{1, AV_TIME_BASE}, tb);
    const int64_t due = t.next_dts != AV_NOPTS_VALUE ? t.next_dts : t.latest;
    if (dts + back < t.latest || dts - due > ahead) {
      // At 90 kHz, with 903600 due and a packet at 0, the offset grows by 903600; a raw 3600 after
      // it becomes 907200.
      const int64_t shift = due - dts;
      t.offset += shift;
      if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
      if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
      jumped_ = true;
    }
  }
  const int64_t now = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
  if (t.latest != AV_NOPTS_VALUE && now > t.latest) t.last_step = now - t.latest;
  t.next_dts = now + (packet->duration > 0 ? packet->duration : t.last_step);
  // A small step back within the tolerance does not lower latest.
  t.latest = t.latest == AV_NOPTS_VALUE ? now : std::max(t.latest, now);
}

}  // namespace media
