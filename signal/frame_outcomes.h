// Per video frame: did the decoder get the pulse train. The decoder's own
// outcome for a window, and a tally over a run of frames that tells how many
// decoded and which stretches did not.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "telemetry/channel_table.h"

namespace sig {

// The decoder's channel_count for one window of samples in the decoder's
// scale (-2 no sync gap, -1 no pulse after it, else the channels decoded).
// The same decode the module runs, on a scratch table, or on `table` when
// given (which then also gets the decoded values).
int32_t decode_window(std::span<const int32_t> window, int32_t rate, telemetry::ChannelTable* table = nullptr);

// A frame counts as decoded when at least one channel was.
constexpr bool decoded(int32_t channel_count) { return channel_count >= 1; }

struct FrameStretch {
  int32_t first = 0;
  int32_t last = 0;  // inclusive
};

class DecodeTally {
 public:
  // Frames are added in increasing order; `channel_count` as decode_window gives it.
  void add(int32_t frame, int32_t channel_count);

  int32_t frames() const { return frames_; }
  int32_t decoded_frames() const { return decoded_; }
  // The stretches of frames that did not decode, in order.
  const std::vector<FrameStretch>& missing() const { return missing_; }

 private:
  int32_t frames_ = 0;
  int32_t decoded_ = 0;
  std::vector<FrameStretch> missing_;
};

}  // namespace sig
