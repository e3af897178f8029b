// Where the readouts' lines begin, in text units: near the left edge when
// the clip's parity is true, 256 frame pixels from the right edge otherwise.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace text {

constexpr int32_t readout_x(bool parity, int32_t width) {
  if (parity) return 32;
  // Widened so an absurd width saturates; identical for every real frame width.
  const int64_t x = static_cast<int64_t>(width) * 8 - 2048;
  return static_cast<int32_t>(
      std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace text
