/*
 * Turns a script call's positional arguments into an overlay filter. All three functions construct
 * the same filter class and differ in which arguments are fixed here and which the script
 * supplies. Only Create_Quorvane also fills a surface table, which it checks group by group and
 * hands over once complete.
 */
#include "plugin/creation_functions.h"

#include <memory>

#include "filter/telemetry_overlay.h"
#include "plugin/surface_names.h"

namespace plugin {

using filter::TelemetryOverlay;
using telemetry::kSurfaceCount;
using telemetry::SurfaceConfig;
using telemetry::SurfaceTable;

namespace {

constexpr int32_t kPulseModes = -1;          // reference bin that selects the pulse modes
constexpr int32_t kUnusedFftExponent = 10;   // the pulse modes ignore it
constexpr int32_t kCalibrationTextSize = 128;

}  // namespace

AVSValue Create_QuorvaneCalibrate(AVSValue args, void*, IScriptEnvironment* env) {
  return new TelemetryOverlay(args[0].AsClip(), kCalibrationTextSize, kPulseModes, kUnusedFftExponent, env);
}

AVSValue Create_Quorvane(AVSValue args, void*, IScriptEnvironment* env) {
  auto table = std::make_unique<SurfaceTable>();  // channel 0 everywhere: nothing configured
  auto* filter = new TelemetryOverlay(args[0].AsClip(), args[1].AsInt(), kPulseModes, kUnusedFftExponent, env);
  PClip result(filter);  // released if a group below fails

  for (int g = 0; g < kSurfaceCount; ++g) {
    // Seven arguments per group after the clip and args[1]: group 1 starts at 2 + 7 * 1 = 9, with
    // its name in args[9] and down_end in args[15].
    const int base = 2 + 7 * g;
    const int32_t id = lookup_surface(args[base].AsString());
    if (id == kSurfaceCount) continue;  // an unknown name skips its whole group, unchecked

    // Indexed by surface, not by group, so a name given twice keeps the later group's numbers.
    SurfaceConfig& s = (*table)[id];
    s.surface = id;
    s.channel = args[base + 1].AsInt();
    if (!is_script_channel(s.channel)) env->ThrowError("Quorvane: Invalid channel number");
    s.centre = args[base + 2].AsInt();
    s.Cup = args[base + 3].AsInt();
    // Checked for channel 0 as well, although that surface draws nothing.
    if (!is_valid_cup(s.Cup)) env->ThrowError("Quorvane: Cup must be negative");
    s.Cdown = args[base + 4].AsInt();
    if (!is_valid_cdown(s.Cdown)) env->ThrowError("Quorvane: Cdown must be positive");
    s.up_end = args[base + 5].AsInt();
    s.down_end = args[base + 6].AsInt();
  }

  filter->set_surfaces(std::move(table));
  return result;
}

// args[2] is the reference bin, so -1 from a script selects the pulse modes here too.
AVSValue Create_Doppler(AVSValue args, void*, IScriptEnvironment* env) {
  return new TelemetryOverlay(args[0].AsClip(), args[1].AsInt(), args[2].AsInt(), args[3].AsInt(), env);
}

}  // namespace plugin
