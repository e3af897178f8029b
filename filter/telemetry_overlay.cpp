#include "filter/telemetry_overlay.h"
// placeholder
TelemetryOverlay::TelemetryOverlay(PClip clip, int32_t, int32_t, int32_t, IScriptEnvironment*) : GenericVideoFilter(clip) {}
TelemetryOverlay::~TelemetryOverlay() = default;
PVideoFrame TelemetryOverlay::GetFrame(int n, IScriptEnvironment* env) { return child->GetFrame(n, env); }
WindowSamples TelemetryOverlay::samples() const { return {}; }
