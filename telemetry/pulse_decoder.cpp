#include "filter/telemetry_overlay.h"
// placeholder
void TelemetryOverlay::decode_pulse_train() {}
