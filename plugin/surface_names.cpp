#include "plugin/surface_names.h"

#include <cstring>

namespace plugin {

namespace {

// Indexed by SurfaceId.
constexpr const char* kSurfaceNames[telemetry::kSurfaceCount] = {
    "rudder", "left_aileron", "left_flap", "elevator", "right_flap", "right_aileron",
};

}  // namespace

int32_t lookup_surface(const char* name) {
  for (int32_t id = 0; id < telemetry::kSurfaceCount; ++id) {
    if (std::strcmp(name, kSurfaceNames[id]) == 0) return id;
  }
  return telemetry::kSurfaceCount;
}

}  // namespace plugin
