// The filter's decode and layout: fetch what the kernels need from the
// filter's state, call them, keep what they return.
#include "filter/telemetry_overlay.h"
#include "telemetry/gauge_layout.h"
#include "telemetry/pulse_decoder.h"

namespace filter {

void TelemetryOverlay::decode_pulse_train() {
  const telemetry::DecoderLevels lv = telemetry::decode_pulse_train(samples(), vi.audio_samples_per_second, channels);
  window_min = lv.window_min;
  window_max = lv.window_max;
  threshold = lv.threshold;
}

void TelemetryOverlay::lay_out_gauges(int32_t W, int32_t H) {
  if (surfaces) telemetry::lay_out_gauges(*surfaces, W, H);
  layout_done = 1;
}

}  // namespace filter
