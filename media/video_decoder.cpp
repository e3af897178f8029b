#include "media/video_decoder.h"

#include <algorithm>

#include "media/frame_rate.h"
#include "media/media_error.h"

namespace media {

VideoDecoder::VideoDecoder(const std::string& path, int stream, std::shared_ptr<const std::vector<int64_t>> ticks)
    : path_(path), in_(path, stream), ticks_(std::move(ticks)) {
  if (ticks_ && ticks_->empty()) ticks_.reset();
  pending_ = make_frame();
  AVRational rate = stream_frame_rate(in_.stream);
  frame_duration_ = AVRational{rate.den, rate.num};
  start_pts_ = in_.stream->start_time != AV_NOPTS_VALUE ? in_.stream->start_time : 0;
}

bool VideoDecoder::decode(AVFrame* frame) {
  return in_.receive(frame);
}

int64_t VideoDecoder::number_from_timestamp(const AVFrame* frame) const {
  int64_t ts = frame->best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) ts = frame->pts;
  if (ts == AV_NOPTS_VALUE) return -1;
  if (ticks_) {
    // The frame whose time is nearest.
    const auto it = std::lower_bound(ticks_->begin(), ticks_->end(), ts);
    if (it == ticks_->end()) return static_cast<int64_t>(ticks_->size()) - 1;
    if (it != ticks_->begin() && ts - *(it - 1) < *it - ts) return it - 1 - ticks_->begin();
    return it - ticks_->begin();
  }
  return av_rescale_q_rnd(ts - start_pts_, in_.stream->time_base, frame_duration_,
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

bool VideoDecoder::next(AVFrame* frame, int64_t* number) {
  if (pending_number_ >= 0) {
    // av_frame_move_ref overwrites its destination without freeing it, so the caller's old picture
    // is released first.
    av_frame_unref(frame);
    av_frame_move_ref(frame, pending_.get());
    *number = pending_number_;
    next_number_ = pending_number_ + 1;
    pending_number_ = -1;
    return true;
  }
  if (!decode(frame)) return false;
  if (next_number_ < 0) {
    next_number_ = number_from_timestamp(frame);
    if (next_number_ < 0) next_number_ = 0;
  }
  *number = next_number_++;
  return true;
}

void VideoDecoder::reposition(int64_t ts) {
  // A parked frame belongs to the old position and would otherwise come out first.
  av_frame_unref(pending_.get());
  pending_number_ = -1;
  int rc = av_seek_frame(in_.format.get(), in_.stream->index, ts, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) rc = avformat_seek_file(in_.format.get(), in_.stream->index, INT64_MIN, ts, ts, 0);
  if (rc < 0 && ts != start_pts_) {
    rc = av_seek_frame(in_.format.get(), in_.stream->index, start_pts_, AVSEEK_FLAG_BACKWARD);
  }
  if (rc < 0) rc = avformat_seek_file(in_.format.get(), -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
  in_.restart();
}

void VideoDecoder::seek(int64_t target, AVFrame* scratch) {
  const bool by_timestamp = seeks_by_timestamp(in_.format.get());
  if (target <= 0) {
    if (by_timestamp) {
      reposition(start_pts_);
    } else {
      // Raw times that jump name more than one place: read afresh from the start.
      av_frame_unref(pending_.get());
      pending_number_ = -1;
      const int index = in_.stream->index;
      in_ = StreamDecoder(path_, index);
    }
    next_number_ = 0;  // from the start, frames are numbered by counting
    return;
  }
  // Seek a little before the target and decode forward. When the seek lands
  // past the target (inexact index, timestamps that lie), go further back and
  // finally to the start, where counting is exact.
  for (int64_t back = 0;; back = back ? back * 4 : 16) {
    int64_t from = target - back;
    if (from <= 0 || !by_timestamp) {
      seek(0, scratch);
      int64_t n = 0;
      while (next(scratch, &n)) {
        if (n >= target) break;
      }
      if (n >= target) {
        av_frame_move_ref(pending_.get(), scratch);
        pending_number_ = n;
      }
      return;
    }
    reposition(ticks_ ? (*ticks_)[static_cast<size_t>(std::min<int64_t>(from, static_cast<int64_t>(ticks_->size()) - 1))]
                      : start_pts_ + av_rescale_q(from, frame_duration_, in_.stream->time_base));
    next_number_ = -1;
    int64_t n = -1;
    if (!next(scratch, &n)) return;  // nothing past the seek point: the end is near
    if (n > target) continue;
    while (n < target && next(scratch, &n)) {
    }
    if (n >= target) {
      av_frame_move_ref(pending_.get(), scratch);
      pending_number_ = n;
    }
    return;
  }
}

}  // namespace media
