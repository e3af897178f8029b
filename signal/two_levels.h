// The two levels of a two-level signal, measured robustly: each the median
// of the samples on its side of the midpoint, so that ringing, overshoot and
// spikes barely move them (the extremes would).
#pragma once

#include <cstdint>
#include <span>

namespace sig {

struct TwoLevels {
  int32_t low = 0;
  int32_t high = 0;
  // Robust spread (1.4826 x median absolute deviation) of the samples around
  // their level; the larger of the two levels'.
  double noise = 0.0;
  int32_t min = 0;  // the extremes, as the decoder's threshold sees them
  int32_t max = 0;

  int32_t swing() const { return high - low; }
  // Two clearly separate levels: the swing far above the spread around them.
  bool distinct() const { return swing() > 0 && static_cast<double>(swing()) > 4.0 * noise; }
  double fraction(double x) const { return (x - low) / static_cast<double>(swing()); }
};

// Empty spans give all zeros. Keeps its working buffers, one set a thread,
// for the next call.
TwoLevels measure_two_levels(std::span<const int32_t> samples);

}  // namespace sig
