// Wide intermediates taken back to 32 bits: exact where the value fits,
// pinned to the nearest end of the range where it does not.
#pragma once

#include <cstdint>
#include <limits>

namespace telemetry {

constexpr int32_t saturate32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace telemetry
