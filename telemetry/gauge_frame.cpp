#include "filter/telemetry_overlay.h"
// placeholder
PVideoFrame TelemetryOverlay::gauge_frame(int32_t n, IScriptEnvironment* env) { return child->GetFrame(n, env); }
