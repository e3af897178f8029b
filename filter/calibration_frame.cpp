// The calibration frame: the child's picture with the calibration readout
// blended over it, from the first frame with a full window on.
#include "filter/telemetry_overlay.h"
#include "telemetry/calibration_readout.h"
#include "text/readout_position.h"

namespace filter {

PVideoFrame TelemetryOverlay::calibration_frame(int32_t n, IScriptEnvironment* env) {
  PVideoFrame frame = child->GetFrame(n, env);
  env->MakeWritable(&frame);
  if (n < window_lead) return frame;

  fetch_window(n, env);
  telemetry::draw_calibration_readout(overlay->GetDC(), channels, text::readout_x(child->GetParity(n), vi.width));
  text::GdiFlush();
  overlay->Apply(vi, frame, frame->GetPitch(), text::kTextColour, text::kHaloColour);
  return frame;
}

}  // namespace filter
