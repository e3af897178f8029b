// The search for a train's marker pulses in a stretch of samples, as a chain
// of candidates each with its place in its pulse frame: by the train's
// structure where a lossy codec buried it, or from the stretch's own
// passages where it shows clearly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "signal/transitions.h"

namespace sig {

constexpr double kContextUs = 60.0;     // levels beside a pulse or an edge are measured over this
constexpr double kEdgeSkipUs = 45.0;    // half an edge: left out of the levels beside it
constexpr double kMinPulseScore = 0.1;  // of the swing: a weaker box is no candidate at all
// What a pulse costs the chain: a weaker one is taken only where the frame
// needs it. Real pulses through the worst codec here score 0.9 (median),
// the codec's bumps 0.35 at their 99th percentile.
constexpr double kPulseCost = 0.3;

// Where a pulse may start: the first sample of a box of the pulse's length,
// and how well it scores as one.
struct Candidate {
  int32_t at;
  double score;
};

// One pulse of a chain: the candidate it starts at, and its place in its
// pulse frame (0 for the frame's first).
struct ChainLink {
  int32_t candidate;
  int32_t place;
};
using PulseChain = std::vector<ChainLink>;

// A stretch on the scale of the train: 0 at the idle level, 1 inside a
// marker pulse, with the running sums (sum[i]: the first i samples).
struct UnitStretch {
  std::vector<double> u;
  std::vector<double> sum;

  int32_t size() const { return static_cast<int32_t>(u.size()); }
  // The mean of samples a..b-1, the range clamped to the samples; 0 for an
  // empty one.
  double mean(int32_t a, int32_t b) const;
};

// The lengths the search measures with, in samples.
struct PulseScale {
  int32_t pulse;    // a marker pulse
  int32_t context;  // the levels beside a pulse or an edge
  int32_t skip;     // half an edge
  double samples_per_us;
};

// The pulses the train's structure finds (`per_frame` of them a frame), as
// the best-scoring chain of candidates a train can be, mended by the frames
// around; empty where not a frame's worth shows.
void chain_by_structure(const UnitStretch& s, const PulseScale& scale, int32_t per_frame,
                        std::vector<Candidate>& cands, PulseChain& chain);

// The pulses the stretch's passages show, each a passage into a pulse and
// the next out of it: a candidate at each pulse's first sample. A frame
// starts after a sync gap; the pulses before the stretch's first gap end a
// frame cut by the stretch's start.
void chain_of_passages(std::span<const Transition> passages, bool high, int32_t per_frame, double samples_per_us,
                       std::vector<Candidate>& cands, PulseChain& chain);

}  // namespace sig
