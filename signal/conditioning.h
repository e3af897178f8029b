// Conditioning of a pulse train that went through a lossy codec, or over a
// baseline that droops or hums (baseline.h: that comes first). The codec
// adds what a train cannot contain: spikes and ringing that cross the
// decoder's threshold and come back, and overshoot that drags the window's
// extremes (and with them the threshold). This removes exactly those and
// leaves every other sample as it was:
//   - an excursion that leaves a level's band, passes 40 % of the way to the
//     other level (or comes near the decoder's threshold) and returns, is
//     pulled back to the band's edge;
//   - passages between the levels closer together than kMinSegmentUs are
//     one real edge and ringing (odd count) or a spike (even count); the
//     samples of the ringing or spike are pulled to the side of the level
//     they belong to, the real edge's own samples stay;
//   - samples beyond a level by more than max(5 % of the swing, 6 x the
//     noise around it) are clamped there;
//   - where the samples come from a lossy codec (Coding::lossy) at 32 kHz
//     or more, each stretch whose passages the ideal train keeps one for
//     one gets that train, for the codec's noise on every edge
//     (pulse_rebuild.h).
// A clean signal, noisy or not, has none of these and passes unchanged,
// sample for sample, and so does a stretch that shows no pulse frame. The
// samples at each real edge are never touched but by a rebuilt or refined
// train, whose ramps cross the middle at sub-sample times: either way the
// decoder's interpolated edge times keep their sub-sample precision.
#pragma once

#include <cstdint>
#include <span>

#include "signal/train_detect.h"

namespace sig {

constexpr double kReachFraction = 0.4;       // an excursion this far toward the other level is pulled back
// ... or one this close (of the swing) to the threshold the decoder would
// find in the stretch's extremes, where overshoot pulled that threshold off
// the middle; the pull then stops this far short of it. A clean signal keeps
// its threshold within a few percent of the middle: kReachFraction decides.
constexpr double kThresholdMargin = 0.05;
// An excursion of a single sample is far only beyond this many times the
// noise around its level too: Gaussian noise of a tenth of the swing passes
// 40 % about once in 30,000 samples, and 5 times its deviation once in 3.5
// million. (Two samples in a row beyond the band are left to the 40 % rule:
// a codec's bumps at 22 kHz can be that narrow.)
constexpr double kExcursionNoise = 5.0;
constexpr double kOvershootFraction = 0.05;  // of the swing, beyond a level
constexpr double kOvershootNoise = 6.0;      // times the noise around a level

// How the samples were coded on their way here. A lossy copy carries the
// codec's noise on every edge, where the train shows clearly too; there the
// ideal train is the closer reading (pulse_rebuild.h). A
// lossless recording's samples are what the decoder must see.
enum class Coding { lossless, lossy };

struct ConditioningCounts {
  bool train = false;      // the stretch showed a pulse frame and was looked at
  int32_t excursions = 0;  // pulled back
  int32_t ringing = 0;     // clusters of passages resolved
  int32_t clamped = 0;     // samples clamped for overshoot
  bool rebuilt = false;    // the train's stretch was rebuilt or refined (pulse_rebuild.h)
  bool baseline = false;   // its drooping or humming baseline was made flat (baseline.h)
  int32_t changed = 0;     // samples whose value changed
};

// out.size() must equal in.size(); they must not overlap. The whole span is
// context: a caller conditioning a long signal piecewise should give each
// piece a margin of some milliseconds on both sides and keep the middle.
// `known`, when given, is the train as the whole channel shows it (a
// survey's): its channel count, pulse length and polarity hold where the
// codec buried them in this stretch (see pulse_rebuild.h).
ConditioningCounts condition_pulse_train(std::span<const int32_t> in, int32_t rate, std::span<int32_t> out,
                                         const TrainEvidence* known = nullptr, Coding coding = Coding::lossless);

}  // namespace sig
