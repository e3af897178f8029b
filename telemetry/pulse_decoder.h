// Servo pulse-train decoder. The time from one rising edge to the next carries
// one channel; pulse frames are separated by a pause of more than 3 ms between
// rising edges. Only the first complete pulse frame after the first such pause
// in the window is decoded.
//
// Times are 64-bit nanoseconds from the window's first sample, stepping by the
// truncated 1e9 / rate, so long windows and low audio rates decode correctly;
// the results are those of 32-bit arithmetic wherever that was in range.
#pragma once

#include <cstdint>

#include "base/pulse_train_limits.h"
#include "base/window_samples.h"
#include "telemetry/channel_table.h"

namespace telemetry {

using base::kSyncGapNs;

// The decode's working values, which the filter keeps in its own fields.
struct DecoderLevels {
  int32_t window_min = 0;
  int32_t window_max = 0;
  int32_t threshold = 0;
};

// Decodes the window into `channels`: sets channel_count (-2 no sync gap,
// -1 no pulse after it, else the channels decoded, at most 10), value[k] for
// the decoded channels only, and widens min[k]/max[k] with each new value.
// Slots above the decoded count keep what they held. audio_rate must be
// positive; a window of another rate reads as having no sync gap.
// Samples: the filter's view of its window (base::WindowSamples) or a plain
// span (base::SampleSpan); both give len and sample i as a signed value.
template <typename Samples>
DecoderLevels decode_pulse_train(const Samples& samples, int32_t audio_rate, ChannelTable& channels);

extern template DecoderLevels decode_pulse_train(const base::WindowSamples&, int32_t, ChannelTable&);
extern template DecoderLevels decode_pulse_train(const base::SampleSpan&, int32_t, ChannelTable&);

}  // namespace telemetry
