/*
 * Turns a window of samples into the decoder's reading and judges whether that reading has the
 * train's structure. A frame's widths are checked as it is added to the tally, but the verdict
 * waits until the tally is read, because without a given channel count the expected one comes from
 * a vote over the frames added so far. Verdicts can therefore change as frames are added.
 */
#include "signal/frame_outcomes.h"

#include <algorithm>
#include <vector>

#include "base/window_samples.h"
#include "telemetry/pulse_decoder.h"

namespace sig {

int32_t decode_window(std::span<const int32_t> window, int32_t rate, telemetry::ChannelTable* table) {
  // Both sample scales fit 16 bits, as the module reads them.
  const base::SampleSpan view{window.data(), static_cast<int32_t>(window.size())};
  telemetry::ChannelTable scratch;
  telemetry::ChannelTable& t = table ? *table : scratch;
  telemetry::decode_pulse_train(view, rate, t);
  return t.channel_count;
}

// Entries past the count stay zero, so leftovers in a reused table do not reach the copy.
FrameDecode frame_decode(const telemetry::ChannelTable& t) {
  FrameDecode d;
  d.channel_count = t.channel_count;
  for (int32_t k = 1; k <= std::min(t.channel_count, telemetry::kMaxDecodedChannels); ++k)
    d.value[static_cast<size_t>(k)] = t.value[k];
  return d;
}

namespace {

// True for a reading without channels, so judge tests the count first.
bool widths_in_range(const FrameDecode& d) {
  for (int32_t k = 1; k <= std::min(d.channel_count, telemetry::kMaxDecodedChannels); ++k) {
    const int32_t v = d.value[static_cast<size_t>(k)];
    if (v < kServoMinOffsetUs || v > kServoMaxOffsetUs) return false;
  }
  return true;
}

// The first failing test names the fault: a wrong count hides a bad width. A 12-channel train
// expects a reading of 10.
FrameFault judge(int32_t channel_count, bool in_range, int32_t train_channels) {
  if (channel_count < 1) return FrameFault::no_train;
  if (train_channels > 0 && channel_count != decoded_channels(train_channels)) return FrameFault::channel_count;
  return in_range ? FrameFault::none : FrameFault::width;
}

}  // namespace

FrameFault frame_fault(const FrameDecode& d, int32_t train_channels) {
  return judge(d.channel_count, widths_in_range(d), train_channels);
}

void DecodeTally::add(int32_t frame, const FrameDecode& d) {
  frames_.push_back({frame, d.channel_count, widths_in_range(d)});
}

// Counts outside the table's range do not vote, and a tie goes to the smaller count. Each call
// scans the frames again, so the readers below call it once, before their loops.
int32_t DecodeTally::train_channels() const {
  if (train_channels_ > 0) return train_channels_;
  std::array<int32_t, telemetry::kMaxDecodedChannels + 1> votes{};
  for (const Seen& s : frames_)
    if (s.channel_count >= 1 && s.channel_count <= telemetry::kMaxDecodedChannels)
      ++votes[static_cast<size_t>(s.channel_count)];
  const auto best = std::max_element(votes.begin(), votes.end());
  return *best > 0 ? static_cast<int32_t>(best - votes.begin()) : 0;
}

FrameFault DecodeTally::fault(const Seen& s, int32_t channels) const {
  return judge(s.channel_count, s.widths_in_range, channels);
}

int32_t DecodeTally::decoded_frames() const {
  const int32_t channels = train_channels();
  return static_cast<int32_t>(
      std::count_if(frames_.begin(), frames_.end(), [&](const Seen& s) { return fault(s, channels) == FrameFault::none; }));
}

// Failed frames 5, 6 and 8 give 5..6 and 8..8; joining relies on increasing frame order.
std::vector<FrameStretch> DecodeTally::missing() const {
  const int32_t channels = train_channels();
  std::vector<FrameStretch> out;
  for (const Seen& s : frames_) {
    if (fault(s, channels) == FrameFault::none) continue;
    if (!out.empty() && out.back().last + 1 == s.frame)
      out.back().last = s.frame;
    else
      out.push_back({s.frame, s.frame});
  }
  return out;
}

FaultCounts DecodeTally::faults() const {
  const int32_t channels = train_channels();
  FaultCounts c;
  for (const Seen& s : frames_) {
    switch (fault(s, channels)) {
      case FrameFault::no_train: ++c.no_train; break;
      case FrameFault::channel_count: ++c.channel_count; break;
      case FrameFault::width: ++c.width; break;
      case FrameFault::none: break;
    }
  }
  return c;
}

// The share must be exceeded: 2 failures in 100 frames do not warn, 3 do.
bool DecodeTally::warn() const {
  return frames() > 0 && static_cast<double>(frames() - decoded_frames()) > kWarnShare * frames();
}

}  // namespace sig
