// Where each video frame of an input lies in time, and which frame of a
// constant-rate grid stands for it.
//
// The module sees a constant-rate clip: frame k is at k / rate, and its audio
// window is the audio of that time. A constant-rate input is that clip as it
// is (frame n is grid frame n). A variable-rate input (dropped frames,
// irregular durations) is laid on a grid at its nominal rate: frame i, at its
// own time t_i from the first picture, stands on grid frame round(t_i * rate),
// so the module reads the audio of the frame's own time to within half a
// grid frame, and the writer gives the frame t_i back. Two frames closer than
// a grid frame may share one; the picture asked for is then told apart by
// the frame being made (see cli/retimed_clip.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/audio_span.h"

namespace base {

__extension__ using Int128 = __int128;  // products of ticks, rates and microseconds

class FrameTimeline {
 public:
  FrameTimeline() = default;

  // Constant rate: `frames` frames at fps_num / fps_den.
  static FrameTimeline constant(int32_t frames, int32_t fps_num, int32_t fps_den) {
    FrameTimeline t;
    t.frames_ = frames;
    t.num_ = fps_num;
    t.den_ = fps_den;
    return t;
  }

  // Variable rate: each frame's presentation time in ticks of tick_num /
  // tick_den seconds, ascending, the first picture at ticks[0]; laid on a
  // grid at fps_num / fps_den.
  static FrameTimeline variable(std::vector<int64_t> ticks, int64_t tick_num, int64_t tick_den, int32_t fps_num,
                                int32_t fps_den) {
    FrameTimeline t;
    t.frames_ = static_cast<int32_t>(ticks.size());
    t.num_ = fps_num;
    t.den_ = fps_den;
    t.tick_num_ = tick_num;
    t.tick_den_ = tick_den;
    t.ticks_ = std::move(ticks);
    t.grid_.resize(t.ticks_.size());
    for (size_t i = 0; i < t.ticks_.size(); ++i) {
      // round((ticks - ticks[0]) * tick_num / tick_den * num / den), in 128 bits against overflow.
      const Int128 p = static_cast<Int128>(t.ticks_[i] - t.ticks_[0]) * tick_num * fps_num;
      const Int128 q = static_cast<Int128>(tick_den) * fps_den;
      t.grid_[i] = static_cast<int32_t>((2 * p + q) / (2 * q));
    }
    return t;
  }

  bool variable() const { return !grid_.empty(); }
  int32_t frames() const { return frames_; }
  int32_t fps_num() const { return num_; }
  int32_t fps_den() const { return den_; }

  // The grid frame that stands for frame i.
  int32_t grid_frame(int32_t i) const { return variable() ? grid_[static_cast<size_t>(i)] : i; }
  // Frames on the grid, up to the last frame's.
  int32_t grid_frames() const { return variable() ? (frames_ > 0 ? grid_.back() + 1 : 0) : frames_; }
  // The frame shown at grid frame k: the last one standing at or before it.
  int32_t frame_at_grid(int32_t k) const {
    if (!variable()) return k;
    const auto it = std::upper_bound(grid_.begin(), grid_.end(), k);
    return it == grid_.begin() ? 0 : static_cast<int32_t>(it - grid_.begin() - 1);
  }

  // Frame i's time from the first picture, in microseconds (truncated).
  // Frame `frames()` is where the last one ends.
  int64_t time_us(int32_t i) const {
    if (!variable()) return static_cast<int64_t>(static_cast<Int128>(i) * 1000000 * den_ / num_);
    return static_cast<int64_t>(static_cast<Int128>(ticks_from_start(i)) * tick_num_ * 1000000 / tick_den_);
  }
  double seconds(int32_t i) const {
    if (!variable()) return static_cast<double>(i) * den_ / num_;
    return static_cast<double>(ticks_from_start(i)) * static_cast<double>(tick_num_) / static_cast<double>(tick_den_);
  }
  // The first frame whose time is at or after t microseconds (frames() when none).
  int32_t first_frame_at_us(int64_t t) const {
    int32_t lo = 0, hi = frames_;
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (time_us(mid) < t)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  // The audio that plays with frame i at `rate` samples a second: from its
  // time to the next frame's (frame n's span of audio_span.h at a constant rate).
  AudioSpan audio_span(int32_t i, int64_t rate) const {
    if (!variable()) return frame_audio_span(i, rate, num_, den_);
    const int64_t start = audio_start(i, rate);
    return {start, audio_start(i + 1, rate) - start};
  }
  int64_t audio_start(int32_t i, int64_t rate) const {
    if (!variable()) return frame_audio_start(i, rate, num_, den_);
    return static_cast<int64_t>(static_cast<Int128>(ticks_from_start(i)) * tick_num_ * rate / tick_den_);
  }

  // Variable rate: the ticks and their unit, as the input gives them.
  const std::vector<int64_t>& ticks() const { return ticks_; }
  int64_t tick_num() const { return tick_num_; }
  int64_t tick_den() const { return tick_den_; }

 private:
  // Ticks from the first picture; frame frames() ends a nominal frame after the last.
  int64_t ticks_from_start(int32_t i) const {
    if (i < frames_) return ticks_[static_cast<size_t>(i)] - ticks_[0];
    const int64_t last = ticks_.back() - ticks_[0];
    const int64_t frame = static_cast<int64_t>(static_cast<Int128>(tick_den_) * den_ / (static_cast<Int128>(tick_num_) * num_));
    return last + static_cast<int64_t>(i - frames_ + 1) * std::max<int64_t>(frame, 1);
  }

  int32_t frames_ = 0;
  int32_t num_ = 25, den_ = 1;
  int64_t tick_num_ = 1, tick_den_ = 1;
  std::vector<int64_t> ticks_;
  std::vector<int32_t> grid_;
};

}  // namespace base
