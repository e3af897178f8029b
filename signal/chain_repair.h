// The repair of a chain of pulses by the frames around each one: servo
// values change slowly beside a frame's period, so a pulse or a width that
// strays alone from what its neighbours agree on is the codec's, not the
// transmitter's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "signal/pulse_search.h"

namespace sig {

// A pulse further than kMendUs from where the frames next to it put it,
// when they agree within kNeighbourUs (sticks moving no faster than that in
// two frames), is taken from a candidate there: within half their
// disagreement and kMendSlackUs.
constexpr double kMendUs = 150.0;
constexpr double kNeighbourUs = 150.0;
constexpr double kMendSlackUs = 60.0;

// The chain index of each whole frame's first pulse, in order.
std::vector<size_t> whole_frames(const PulseChain& chain, int32_t per_frame);

// A pulse the codec's noise drew a bump ahead of: where the frames before
// and after agree on a pulse's place in the frame (a stick moving slowly)
// and this frame's pulse lies far from it, a candidate at their place that
// keeps the frame's spacings takes its place. A stick that really jumps has
// no candidate there but noise, which rarely sits that close.
void mend_by_neighbours(const std::vector<Candidate>& cands, PulseChain& chain, int32_t per_frame,
                        double samples_per_us);

// Each width of a frame with whole frames on both sides becomes the median
// of its own and theirs: that keeps a steady value, a stick's ramp (the
// middle of three monotonic values) and a step, and drops the one frame a
// codec's bump pulled aside. The frame keeps its first pulse's place; the
// others follow from the widths. `starts`: each chain pulse's start.
void median_of_neighbours(const PulseChain& chain, std::vector<double>& starts, int32_t per_frame);

}  // namespace sig
