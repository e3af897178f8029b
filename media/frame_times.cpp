#include "media/frame_times.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "media/ffmpeg_helpers.h"

namespace media {

namespace {

constexpr int kFramesReserved = 1 << 20;  // 8 MB of timestamps, over 4 hours at 60 fps

// The grid a variable-rate stream is laid on: its base rate (the rate its
// timestamps are laid out at, 30 fps for a 30 fps recording with frames
// dropped) where that is at least the clip's average and not absurd, else
// the clip's own rate.
AVRational grid_rate(const AVStream* s, int fps_num, int fps_den) {
  const AVRational clip{fps_num, fps_den};
  const AVRational base = s->r_frame_rate;
  if (base.num > 0 && base.den > 0 && av_cmp_q(base, clip) >= 0 && av_q2d(base) <= 4 * av_q2d(clip) &&
      av_q2d(base) <= 1000)
    return av_make_q(base.num, base.den);
  return clip;
}

}  // namespace

base::FrameTimeline read_frame_timeline(const std::string& path, int video_stream, int frame_count, int fps_num,
                                        int fps_den) {
  const base::FrameTimeline constant = base::FrameTimeline::constant(frame_count, fps_num, fps_den);
  InputFormat input = open_input(path, video_stream);
  if (video_stream < 0 || video_stream >= static_cast<int>(input->nb_streams)) return constant;
  discard_other_streams(input.get(), video_stream);
  const AVStream* s = input->streams[video_stream];
  std::vector<int64_t> ticks;
  // The count is the file's own claim: room for a long clip ahead, no more.
  ticks.reserve(static_cast<size_t>(std::clamp(frame_count, 0, kFramesReserved)));
  // A stream whose clock may jump (MPEG-TS discontinuities, a wrapped clock)
  // tells no frame's time by a leap: frames a second or more apart in file
  // order leave it at its rate.
  const bool clock_jumps = input->iformat->flags & AVFMT_TS_DISCONT;
  const int64_t second = av_rescale_q(1, AVRational{1, 1}, s->time_base);
  Packet packet = make_packet();
  ContinuousTimestamps times(input.get());
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    times.correct(packet.get());
    if (packet->stream_index == video_stream) {
      const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      if (ts == AV_NOPTS_VALUE) return constant;  // nothing to tell the frames' times by
      if (clock_jumps && !ticks.empty() && std::llabs(ts - ticks.back()) >= second) return constant;
      ticks.push_back(ts);
    }
    av_packet_unref(packet.get());
  }
  // A truncated file claims more frames than it holds: it keeps its rate, and
  // the reader finds the early end.
  if (static_cast<int64_t>(ticks.size()) != frame_count || ticks.empty()) return constant;
  std::sort(ticks.begin(), ticks.end());  // presentation order
  const AVRational tb = s->time_base;
  // Off the rate by a millisecond or more, beyond a tick's rounding.
  const int64_t tolerance_us = 1000 + av_rescale_q(1, tb, AVRational{1, 1000000});
  bool keeps_rate = true;
  for (size_t i = 0; i < ticks.size() && keeps_rate; ++i) {
    const int64_t at_us = av_rescale_q(ticks[i] - ticks[0], tb, AVRational{1, 1000000});
    const int64_t due_us = av_rescale(static_cast<int64_t>(i), int64_t{1000000} * fps_den, fps_num);
    keeps_rate = std::llabs(at_us - due_us) < tolerance_us;
  }
  if (keeps_rate) return constant;
  const AVRational grid = grid_rate(s, fps_num, fps_den);
  base::FrameTimeline timeline = base::FrameTimeline::variable(std::move(ticks), tb.num, tb.den, grid.num, grid.den);
  // A grid too long for a clip (timestamps that leap by hours) is no timing to follow.
  if (static_cast<int64_t>(timeline.grid_frames()) > int64_t{1} << 28) return constant;
  return timeline;
}

}  // namespace media
