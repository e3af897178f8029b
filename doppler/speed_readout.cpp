#include "doppler/speed_readout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/speed_of_sound.h"

namespace doppler {

int32_t doppler_speed(int32_t ref_bin, int32_t peak) {
  if (peak == 0) return 0;
  const double speed = (1.0 - static_cast<double>(ref_bin) / static_cast<double>(peak)) * base::kSpeedOfSound;
  // Peaks in the search range keep this well inside int32; the clamp only
  // makes the cast defined for any pair of inputs.
  constexpr double kMin = static_cast<double>(std::numeric_limits<int32_t>::min());
  constexpr double kMax = static_cast<double>(std::numeric_limits<int32_t>::max());
  if (std::isnan(speed)) return 0;
  return static_cast<int32_t>(std::clamp(speed, kMin, kMax));
}

}  // namespace doppler
