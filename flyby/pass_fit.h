// The least-squares fit of the heard curve (doppler_curve.h) to one pass of
// a track: f0, speed, closest distance and time, each with its standard
// uncertainty. Points far off the curve (a window that straddles the sweep
// of a close pass, a noise peak) are set aside and the rest fitted again.
#pragma once

#include <span>
#include <vector>

#include "flyby/doppler_curve.h"

namespace flyby {

struct Estimate {
  double value = 0.0;
  double sigma = 0.0;  // one standard uncertainty
};

struct PassFit {
  bool converged = false;
  PassGeometry geometry;
  Estimate f0, speed, distance, t0;
  double rms_hz = 0.0;    // of the kept points' residuals
  double noise_hz = 0.0;  // the track's own scatter, measured without the curve
  int points = 0;         // given
  int rejected = 0;       // set aside as far off the curve
  std::vector<bool> kept;
};

// A starting guess from the track alone: the plateaus before and after,
// where it crosses their middle, and the best of a range of distances.
PassGeometry initial_geometry(std::span<const double> t, std::span<const double> hz, double c);

// `correlated`: how many neighbouring points share each point's error (the
// windows overlap), which widens the uncertainties accordingly.
PassFit fit_pass(std::span<const double> t, std::span<const double> hz, double c, double correlated);

}  // namespace flyby
