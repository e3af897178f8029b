// Rebuilding a pulse train that a lossy codec buried in its own noise. A
// stereo encoder short of bits for the train's channel (a loud sound on the
// other one) quantises it so coarsely that its levels wander by half the
// swing within a pulse, and no threshold separates pulses from bumps. The
// train's structure still does:
//   - every marker pulse has the same length, so a box that long, against
//     the samples just before and after it, scores a real pulse far above a
//     bump of a few samples;
//   - the pulses of a frame start 0.7 to 2.3 ms apart, frames are separated
//     by a sync gap of more than 3 ms, and every frame has the same count;
//     the best-scoring chain of candidates that obeys this picks the real
//     pulses where a single score cannot;
//   - each edge's time is the crossing of the midpoint of the levels just
//     before and after it (the wander is slow beside an edge), and as every
//     pulse has the same length, its start is the mean of what its leading
//     and its trailing edge say;
//   - servo values change slowly beside a frame's period, so each width of
//     a frame between two whole frames is the median of the three: a steady
//     value, a ramp and a step are kept, one frame a bump pulled aside is not.
// The stretch is then written as the ideal two-level train, its edges linear
// ramps crossing the midpoint at those times, so the decoder's fixed
// threshold and its interpolation find them with sub-sample precision. The
// search for the pulses is pulse_search.h, the repair of their chain by the
// frames around chain_repair.h, the ideal train ideal_train.h.
//
// Only a stretch whose samples stray from that ideal train further than the
// noise can explain is rebuilt: see kStrayNoise and kStrayFloor. A clean
// recording, noisy or not, never does. A lossy copy's stretch may also be
// refined: see Rebuild.
#pragma once

#include <cstdint>
#include <span>

#include "signal/ideal_train.h"
#include "signal/train_detect.h"
#include "signal/transitions.h"
#include "signal/two_levels.h"

namespace sig {

// A stretch is rebuilt when a sample away from the edges strays from its
// level by more than kStrayNoise times the sample-to-sample noise and by more
// than kStrayFloor of the swing. Gaussian noise of any strength stays under
// 6 of its own deviations on every sample of a stretch (odds about 1e-5);
// a codec's wander is smooth, so it is many times its sample-to-sample noise.
constexpr double kStrayNoise = 8.0;
constexpr double kStrayFloor = 0.12;
// A refined edge lies this close to the passage the stretch shows there.
constexpr double kRefineReachUs = 120.0;
// Below this rate the levels beside an edge are a sample or two, and a
// refined edge comes out no closer than the codec's own (docs/camera-audio.md
// has the figures).
constexpr int32_t kRefineMinRate = 32000;

struct RebuildCounts {
  bool rebuilt = false;
  int32_t pulses = 0;  // in the chain found
  double stray = 0.0;  // the furthest stray, of the swing
};

// What the ideal train fitted to a stretch is written for.
enum class Rebuild {
  where_stray,  // a stretch that strays from it further than the noise explains
  // ... and else, a lossy copy's stretch whose passages it keeps: the codec's
  // noise on every edge moves each width by some microseconds, and the
  // ideal train, from both edges of each pulse and the median of three
  // frames, is the closer reading. It is written where the stretch's
  // passages (`edges`, the real ones, in order) are its edges one for one,
  // each within kRefineReachUs, so the train keeps every pulse it shows,
  // glitches too. Never for a lossless recording: its samples are what the
  // decoder must see.
  where_stray_else_refine,
  refine,  // the second alone
};

// `in`: a stretch of samples; lv and ev as measured on it (ev.found or at
// least one frame, with a polarity and a pulse length). When rebuilt, `out`
// gets the rebuilt samples inside the train's stretch and `in`'s outside it;
// otherwise `out` is left as it was. out.size() == in.size(). `edges` are
// for refining.
RebuildCounts rebuild_pulse_train(std::span<const int32_t> in, int32_t rate, const TwoLevels& lv,
                                  const TrainEvidence& ev, std::span<int32_t> out,
                                  Rebuild how = Rebuild::where_stray, std::span<const Transition> edges = {});

}  // namespace sig
