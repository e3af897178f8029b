#include "filter/telemetry_overlay.h"
// placeholder
PVideoFrame TelemetryOverlay::calibration_frame(int32_t n, IScriptEnvironment* env) { return child->GetFrame(n, env); }
