// The names by which scripts refer to the control surfaces.
#pragma once

#include "telemetry/surface_config.h"

namespace plugin {

// The SurfaceId whose script name is exactly `name` (case-sensitive, whole),
// or telemetry::kSurfaceCount when none is.
int32_t lookup_surface(const char* name);

}  // namespace plugin
