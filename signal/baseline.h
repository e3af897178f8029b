// Restoring a pulse train whose baseline moves under it. A microphone input
// is often AC-coupled (a high-pass of some hundred hertz, one pole or two),
// and a cable near the mains picks up hum (50 or 60 Hz and their
// harmonics). Either way the train's two levels no longer hold still: after
// each edge the line droops back toward the middle, or the whole train rides
// up and down on the hum, by as much as its own swing. No threshold then
// separates the pulses from the pauses, and the two-level analysis sees no
// train at all.
//
// What survives is every edge: a step of the whole swing within a few
// samples, far steeper than the droop or the hum, which move the line by a
// few percent of the swing a sample. A strong filter rebounds after each
// edge and a codec ripples there, as steeply at times; but every marker
// pulse has one length, so a pulse is a step one way and a step the other
// way that long after it. The pulses are found so, and the stretch is written again
// as two flat levels joined by those edges: each edge keeps its own samples,
// scaled from the level it left to the level it reached, so it crosses the
// middle where it crossed the middle of its own two sides, and the decoder's
// interpolated edge times stay where the recording put them.
//
// Only a stretch whose flat parts wander by more than kBaselineMove of the
// swing is restored, and only when the result shows the train's frames. A
// clean recording, noisy or lossy, holds its levels and passes unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "signal/train_detect.h"

namespace sig {

// The flat parts' levels, measured apart from the edges as medians of
// kWanderChunkUs, spread this far (their 10th to 90th percentile, of the
// swing) before the stretch is restored. White noise of a tenth of the swing
// spreads them by about 0.15; the two-level analysis holds while they stay
// inside its band (kBandFraction) on either side of their level: hum of 0.3
// of the swing peak to peak passes as it is.
constexpr double kBaselineMove = 0.4;
constexpr double kWanderChunkUs = 100.0;
// Where the train's levels are known (a survey's), a stretch is looked at
// only when kOffLevelShare of its samples lie further than kOffLevel of the
// swing from both: a train's edges are some percent of its samples, noise of
// a tenth of the swing puts a few percent more there; hum of 0.6 of the swing
// peak to peak, nearly half.
constexpr double kOffLevel = 0.2;
constexpr double kOffLevelShare = 0.12;
constexpr size_t kGlanceStride = 4;
// The steep runs that tell the pulses' length: a largest difference of at
// least kEdgeStep of the stretch's edge steps (its 99.5th percentile).
constexpr double kEdgeStep = 0.4;
// A marker pulse lasts kMinPulseUs to kMaxPulseUs.
constexpr double kMinPulseUs = 100.0;
constexpr double kMaxPulseUs = 700.0;
// A pulse is scored by the step over kStepUs on either side of its start,
// less the one at its end; a score of kPulseScore of the stretch's strong
// ones (99.5th percentile) is a candidate, and candidates take the strongest
// first, each keeping kSpacingShare of the shortest channel to itself.
constexpr double kStepUs = 60.0;
constexpr double kPulseScore = 0.45;
constexpr double kSpacingShare = 0.8;
// Each edge reaches out while a difference keeps this fraction of its
// steepest; its samples are kept, scaled to the levels written.
constexpr double kEdgeExtent = 0.2;

struct BaselineCounts {
  bool restored = false;
  int32_t edges = 0;   // found in the stretch
  double moved = 0.0;  // how far the flat parts spread, of the swing
};

// out.size() == in.size(); out may be in itself. When restored, `out` gets
// the restored samples; otherwise it is left as it was. `known`: the train's
// levels as a survey of the channel saw them (they become the levels written;
// otherwise the edges' own size and middle set them).
BaselineCounts restore_baseline(std::span<const int32_t> in, int32_t rate, std::span<int32_t> out,
                                const TrainEvidence* known = nullptr);

}  // namespace sig
