#include "filter/telemetry_overlay.h"
// placeholder
void TelemetryOverlay::lay_out_gauges(int32_t, int32_t) { layout_done = 1; }
