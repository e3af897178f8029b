/*
 * Turns a script's surface name into its index by linear search; the name must not be null.
 */
#include "plugin/surface_names.h"

#include <cstring>

namespace plugin {

int32_t lookup_surface(const char* name) {
  for (int32_t id = 0; id < telemetry::kSurfaceCount; ++id) {
    if (std::strcmp(name, kSurfaceNames[id]) == 0) return id;
  }
  return telemetry::kSurfaceCount;
}

}  // namespace plugin
