#include "filter/telemetry_overlay.h"
// placeholder
PVideoFrame TelemetryOverlay::doppler_frame(int32_t n, IScriptEnvironment* env) { return child->GetFrame(n, env); }
int32_t TelemetryOverlay::find_peak_bin(int32_t, IScriptEnvironment*) { return 0; }
