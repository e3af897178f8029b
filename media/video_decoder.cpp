#include "media/video_decoder.h"

#include "media/media_error.h"

namespace media {

namespace {

AVRational stream_frame_rate(const AVStream* s) {
  if (s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0) return s->avg_frame_rate;
  if (s->r_frame_rate.num > 0 && s->r_frame_rate.den > 0) return s->r_frame_rate;
  return AVRational{25, 1};
}

}  // namespace

VideoDecoder::VideoDecoder(const std::string& path, int stream) : path_(path), format_(open_input(path)) {
  if (stream < 0 || stream >= static_cast<int>(format_->nb_streams))
    throw MediaError("'" + path + "' changed while it was being opened");
  stream_ = format_->streams[stream];
  discard_other_streams(format_.get(), stream);
  decoder_ = open_decoder(stream_, path);
  packet_ = make_packet();
  pending_ = make_frame();
  AVRational rate = stream_frame_rate(stream_);
  frame_duration_ = AVRational{rate.den, rate.num};
  start_pts_ = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
}

bool VideoDecoder::decode(AVFrame* frame) {
  return receive_frame(format_.get(), decoder_.get(), stream_->index, packet_.get(), frame, decode_);
}

int64_t VideoDecoder::number_from_timestamp(const AVFrame* frame) const {
  int64_t ts = frame->best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) ts = frame->pts;
  if (ts == AV_NOPTS_VALUE) return -1;
  return av_rescale_q_rnd(ts - start_pts_, stream_->time_base, frame_duration_,
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

bool VideoDecoder::next(AVFrame* frame, int64_t* number) {
  if (pending_number_ >= 0) {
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
  av_frame_unref(pending_.get());
  pending_number_ = -1;
  int rc = av_seek_frame(format_.get(), stream_->index, ts, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) rc = avformat_seek_file(format_.get(), stream_->index, INT64_MIN, ts, ts, 0);
  if (rc < 0 && ts != start_pts_) {
    rc = av_seek_frame(format_.get(), stream_->index, start_pts_, AVSEEK_FLAG_BACKWARD);
  }
  if (rc < 0) rc = avformat_seek_file(format_.get(), -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
  avcodec_flush_buffers(decoder_.get());
  decode_ = {};
}

void VideoDecoder::seek(int64_t target, AVFrame* scratch) {
  if (target <= 0) {
    reposition(start_pts_);
    next_number_ = 0;  // from the start, frames are numbered by counting
    return;
  }
  // Seek a little before the target and decode forward. When the seek lands
  // past the target (inexact index, timestamps that lie), go further back and
  // finally to the start, where counting is exact.
  for (int64_t back = 0;; back = back ? back * 4 : 16) {
    int64_t from = target - back;
    if (from <= 0) {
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
    reposition(start_pts_ + av_rescale_q(from, frame_duration_, stream_->time_base));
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
