// Per video frame: did the decoder get the pulse train. The decoder's own
// outcome for a window, the one rule that says whether a frame's reading is
// the train's, and a tally over a run of frames that tells how many decoded
// and which stretches did not.
//
// A frame is decoded when its reading has the train's own structure: the
// channel count the train carries (as the decoder reads it, ten at most) and
// every width in a servo's range. A damaged signal decodes into readings of
// another count (an edge too many or too few) or with widths no transmitter
// sends; those are the values a pilot must not trust, so they do not count.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "signal/train_shape.h"
#include "telemetry/channel_table.h"

namespace sig {

// The decoder's channel_count for one window of samples in the decoder's
// scale (-2 no sync gap, -1 no pulse after it, else the channels decoded).
// The same decode the module runs, on a scratch table, or on `table` when
// given (which then also gets the decoded values).
int32_t decode_window(std::span<const int32_t> window, int32_t rate, telemetry::ChannelTable* table = nullptr);

// One analysed video frame's decode: channel_count as the decoder gives it,
// value[1..channel_count] (index 0 unused).
struct FrameDecode {
  int32_t channel_count = -2;
  std::array<int32_t, telemetry::kMaxDecodedChannels + 1> value{};
};

// The reading the decoder left in `t`.
FrameDecode frame_decode(const telemetry::ChannelTable& t);

// A servo's range as an offset from the neutral width: the channel widths a
// transmitter sends, the ones the train's detection accepts.
constexpr int32_t kServoMinOffsetUs = static_cast<int32_t>(kMinSpacingUs) - telemetry::kNeutralPulseUs;
constexpr int32_t kServoMaxOffsetUs = static_cast<int32_t>(kMaxSpacingUs) - telemetry::kNeutralPulseUs;

// The count the decoder reads of a train of `train_channels` (its survey's count).
constexpr int32_t decoded_channels(int32_t train_channels) {
  return train_channels < telemetry::kMaxDecodedChannels ? train_channels : telemetry::kMaxDecodedChannels;
}

enum class FrameFault {
  none,           // decoded: the train's structure
  no_train,       // no channel at all (no sync gap, no pulse: silence, a tone, noise)
  channel_count,  // channels, but not the train's count
  width,          // the train's count, a width outside a servo's range
};

// `train_channels`: the train's own count (the survey's; more than ten reads
// as ten). 0 when no train is known: then any count of one or more passes,
// and only the widths are judged.
FrameFault frame_fault(const FrameDecode& d, int32_t train_channels);
inline bool decoded_frame(const FrameDecode& d, int32_t train_channels) {
  return frame_fault(d, train_channels) == FrameFault::none;
}

struct FrameStretch {
  int32_t first = 0;
  int32_t last = 0;  // inclusive
};

// How many frames of a tally failed, by what.
struct FaultCounts {
  int32_t no_train = 0;
  int32_t channel_count = 0;
  int32_t width = 0;
};

// More than this share of the analysed frames failing is warned about: the
// gauges are wrong on a stretch a pilot would notice.
constexpr double kWarnShare = 0.02;

class DecodeTally {
 public:
  // `train_channels` as frame_fault takes it; 0 when the clip's survey saw no
  // train: the count then is the one most frames that decoded channels have,
  // established when the tally is read.
  explicit DecodeTally(int32_t train_channels = 0) : train_channels_(train_channels) {}

  // Frames are added in increasing order.
  void add(int32_t frame, const FrameDecode& d);

  int32_t frames() const { return static_cast<int32_t>(frames_.size()); }
  // The count given (0: none was known).
  int32_t known_channels() const { return train_channels_; }
  // The count the rule judges with: the one given, else established from the frames.
  int32_t train_channels() const;
  int32_t decoded_frames() const;
  // The stretches of frames that did not decode, in order.
  std::vector<FrameStretch> missing() const;
  FaultCounts faults() const;
  // More than kWarnShare of the frames failed.
  bool warn() const;

 private:
  struct Seen {
    int32_t frame;
    int32_t channel_count;
    bool widths_in_range;
  };
  FrameFault fault(const Seen& s, int32_t channels) const;

  int32_t train_channels_;
  std::vector<Seen> frames_;
};

}  // namespace sig
