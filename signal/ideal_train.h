// The ideal two-level train fitted to a stretch: each pulse's edges found
// from the levels just before and after them, its start agreed between its
// two edges and the frames around, and the train drawn as linear ramps
// crossing the midpoint at those times, so the decoder's fixed threshold and
// its interpolation find them with sub-sample precision.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "signal/pulse_search.h"
#include "signal/train_detect.h"
#include "signal/transitions.h"
#include "signal/two_levels.h"

namespace sig {

// The structure still tells the pulses where the levels drown in the
// codec's noise (their spread 40 % of the swing); beyond that the stretch's
// own levels are not used, only those the train showed elsewhere (ev's).
constexpr double kDrownedSpread = 2.5;
// The median level inside the chain's pulses and between them lie within
// this fraction of the swing from the stretch's two levels.
constexpr double kLevelAgreement = 0.15;
// A pulse's two edges agree on its start within this (microseconds).
constexpr double kEdgeAgreement = 20.0;
constexpr double kRebuiltRampUs = 60.0;  // each rebuilt edge's ramp (3 samples or more)

// The ideal train fitted to a stretch read on the levels lo and hi.
struct Fit {
  bool found = false;
  int32_t pulses = 0;
  int32_t first = 0, last = 0;           // the stretch it covers, inclusive
  int32_t pulse_from = 0, pulse_to = 0;  // its first pulse's start and its last pulse's end
  std::vector<double> ideal;             // from first: 0 idle, 1 inside a pulse
  std::vector<char> at_edge;             // samples an edge's shape decides
  UnitStretch unit;                      // the samples on the same scale, whole stretch
  std::vector<double> starts, ends;      // each pulse's edges, in samples: where the ideal train crosses 0.5
  double inside = 0.0, outside = 0.0;    // median of the samples in the pulses and between them
  double lo = 0.0, hi = 0.0;             // the levels it was found on
};

// The fit on the stretch's own levels, or where those do not hold (a
// stretch partly silent: the signal's start or end; levels drowned in the
// codec's noise) on the levels the train showed elsewhere (ev's). Its pulses
// and gaps must sit on the levels it was found on. The pulses are found by
// the train's structure, or where `passages` are given (a lossy copy's clear
// stretch), are theirs.
Fit fit_on_levels(std::span<const int32_t> in, int32_t rate, const TwoLevels& lv, const TrainEvidence& ev,
                  const std::span<const Transition>* passages);

// The ideal train over samples first..last, inside the fit's stretch, on
// its levels.
void write_ideal(const Fit& fit, bool high, int32_t first, int32_t last, std::span<int32_t> out);

}  // namespace sig
