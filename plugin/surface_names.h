// The names by which scripts refer to the control surfaces: the one table
// that the plugin's creation and the command's options and messages read.
#pragma once

#include <array>
#include <cstdint>

#include "telemetry/surface_config.h"

namespace plugin {

// Indexed by SurfaceId.
inline constexpr std::array<const char*, telemetry::kSurfaceCount> kSurfaceNames = {
    "rudder", "left_aileron", "left_flap", "elevator", "right_flap", "right_aileron",
};

// The SurfaceId whose script name is exactly `name` (case-sensitive, whole),
// or telemetry::kSurfaceCount when none is.
int32_t lookup_surface(const char* name);

}  // namespace plugin
