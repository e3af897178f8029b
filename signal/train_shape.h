// What a servo pulse train looks like on an audio line, as the analysis here
// relies on it: two levels; marker pulses of one fixed length; the starts of
// consecutive pulses 0.7 to 2.3 ms apart inside a pulse frame; frames
// separated by a sync gap of more than 3 ms between pulse starts.
#pragma once

#include "base/pulse_train_limits.h"

namespace sig {

constexpr double kMinSpacingUs = 700.0;   // shortest channel a transmitter sends, with margin
constexpr double kMaxSpacingUs = 2300.0;  // longest one
constexpr double kSyncGapUs = base::kSyncGapNs / 1000.0;  // a longer pause between pulse starts separates frames
constexpr int kMaxTrainChannels = 16;     // more than any transmitter sends

// No real segment of a train, marker pulse or pause, is shorter than this;
// lossy codecs make excursions of a few samples (tens of microseconds).
constexpr double kMinSegmentUs = 120.0;

// Hysteresis: a sample counts as being at a level when it lies within this
// fraction of the swing from it. Clean noise stays far inside (its spread is
// a few percent of the swing); a codec's ringing and spikes leave the band.
constexpr double kBandFraction = 0.3;

}  // namespace sig
