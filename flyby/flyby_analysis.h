// A clip's fly-bys from its samples alone: the note's track, the passes in
// it, and for each the fitted curve with the speed, the note at rest, the
// closest distance and time, and whether the curve fits the note as it
// was heard.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flyby/pass_fit.h"
#include "flyby/tone_track.h"

namespace flyby {

struct PassReport {
  // The harmonic of the note that was followed (1: the fundamental), the
  // strongest one over the pass.
  int harmonic = 1;
  PassFit fit;  // of that harmonic's frequency
  // The note's fundamental at rest: the fit's f0 over the harmonic.
  Estimate f0;
  Estimate speed, distance, t0;
  double heard_at_s = 0.0;  // when the closest moment was heard: t0 + d / c
  // Points the fit set aside that lie further off than the sweep within one
  // window explains: a note that left the curve, not the tracker's blur.
  int strays = 0;
  bool poor = false;
  std::string poor_reason;  // why, when poor
  // The points fitted (times and the followed harmonic's frequency), and
  // which of them the fit kept.
  std::vector<double> t, hz;
};

struct FlybyAnalysis {
  double speed_of_sound = 0.0;
  ToneTrack track;
  std::vector<PassReport> passes;  // in time order; empty: no tonal sweep
};

FlybyAnalysis analyse_flyby(std::span<const float> samples, int rate, double first_time_s, double speed_of_sound);

// The pass nearest `time_s` (its closest moment), none when there is none.
std::optional<size_t> pass_nearest(const FlybyAnalysis& a, double time_s);

}  // namespace flyby
