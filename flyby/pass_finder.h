// Passes in a note's track: places where the pitch falls from one level to
// a lower one, as it does when a source flies past. Each is found by how far
// the median pitch after a moment lies below the median before it, over a
// few spans of time, so that a close, sharp pass and a distant, slow one are
// both seen; an upward step (a source receding then approaching, a throttle
// opening) is not a pass.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace flyby {

struct PassSpan {
  size_t centre = 0;      // the point of the steepest fall
  size_t first = 0;       // the points that belong to the pass, inclusive
  size_t last = 0;
  double drop = 0.0;      // ln(pitch before / pitch after)
  double scale_s = 0.0;   // the shortest span either side that shows most of the drop
  double before_hz = 0.0;  // median pitch over that span before, and after
  double after_hz = 0.0;
};

// The smallest fall counted as a pass: about 1.7 m/s at 337 m/s.
constexpr double kMinDrop = 0.01;

// `t` the points' times (even steps of `step_s`), `hz` their pitch (0 where
// there is no tone). Passes in time order.
std::vector<PassSpan> find_passes(std::span<const double> t, std::span<const double> hz, double step_s);

// The points of the pass at `centre` within `reach_s` either side, bounded
// by `lo` and `hi` (inclusive) and by any return of the pitch across the
// middle of the fall, and the first and last point with a tone.
PassSpan extend_pass(PassSpan pass, std::span<const double> t, std::span<const double> hz, double reach_s, size_t lo,
                     size_t hi);

}  // namespace flyby
