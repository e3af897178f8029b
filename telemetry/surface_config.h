// One control surface's gauge: what the script configured, then the geometry
// that the layout derives from it once per filter.
#pragma once

#include <array>
#include <cstdint>

namespace telemetry {

enum SurfaceId : int32_t {
  rudder = 0,
  left_aileron = 1,
  left_flap = 2,
  elevator = 3,
  right_flap = 4,
  right_aileron = 5,
};
constexpr int32_t kSurfaceCount = 6;

struct SurfaceConfig {
  // Configured by the script. channel 0 leaves the surface unconfigured.
  int32_t surface = 0;
  int32_t channel = 0;
  int32_t Cup = 0;     // deflection at up_end, negative
  int32_t Cdown = 0;   // deflection at down_end, positive
  int32_t centre = 0;  // pulse offsets, microseconds
  int32_t up_end = 0;
  int32_t down_end = 0;

  // Geometry, filled by the layout. Rows count from the first row in memory.
  int32_t col_begin = 0;
  int32_t col_end = 0;
  int32_t zero_row = 0;
  int32_t down_bar_num = 0;
  int32_t down_den = 0;
  int32_t down_defl_num = 0;
  int32_t up_bar_num = 0;
  int32_t up_den = 0;
  int32_t up_defl_num = 0;
  int32_t row_end = 0;
  int32_t row_begin = 0;
  int32_t centre_col = 0;
};

using SurfaceTable = std::array<SurfaceConfig, kSurfaceCount>;

}  // namespace telemetry
