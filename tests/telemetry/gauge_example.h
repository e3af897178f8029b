// The worked gauge example: a 720 x 576 frame with the elevator on channel 3
// (Cup -20, Cdown 30, ends -400 and 400) and the rudder on channel 1
// (Cup -30, Cdown 30, ends -500 and 500), both centred on 0.
#pragma once

#include "telemetry/surface_config.h"

namespace telemetry_test {

using namespace telemetry;

constexpr int32_t kExampleW = 720;
constexpr int32_t kExampleH = 576;
constexpr int32_t kElevatorChannel = 3;
constexpr int32_t kRudderChannel = 1;

inline SurfaceConfig configured(SurfaceId id, int32_t channel, int32_t Cup, int32_t Cdown, int32_t centre,
                                int32_t up_end, int32_t down_end) {
  SurfaceConfig c;
  c.surface = id;
  c.channel = channel;
  c.Cup = Cup;
  c.Cdown = Cdown;
  c.centre = centre;
  c.up_end = up_end;
  c.down_end = down_end;
  return c;
}

inline SurfaceTable example_table() {
  SurfaceTable t{};
  for (int32_t i = 0; i < kSurfaceCount; ++i) t[i].surface = i;
  t[elevator] = configured(elevator, kElevatorChannel, -20, 30, 0, -400, 400);
  t[rudder] = configured(rudder, kRudderChannel, -30, 30, 0, -500, 500);
  return t;
}

}  // namespace telemetry_test
