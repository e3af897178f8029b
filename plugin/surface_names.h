// The names by which scripts refer to the control surfaces: the one table
// that the plugin's creation and the command's options and messages read.
#pragma once

#include <array>
#include <cstdint>

#include "base/pulse_train_limits.h"
#include "telemetry/surface_config.h"

namespace plugin {

// Indexed by SurfaceId.
inline constexpr std::array<const char*, telemetry::kSurfaceCount> kSurfaceNames = {
    "rudder", "left_aileron", "left_flap", "elevator", "right_flap", "right_aileron",
};

// The SurfaceId whose script name is exactly `name` (case-sensitive, whole),
// or telemetry::kSurfaceCount when none is.
int32_t lookup_surface(const char* name);

// What the Quorvane function refuses in a surface's numbers. Channel 0 is
// taken (the surface then reads nothing and draws nothing).
constexpr bool is_script_channel(int32_t channel) { return channel >= 0 && channel <= base::kMaxDecodedChannels; }
constexpr bool is_valid_cup(int32_t Cup) { return Cup < 0; }
constexpr bool is_valid_cdown(int32_t Cdown) { return Cdown > 0; }

}  // namespace plugin
