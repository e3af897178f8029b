// The gauge frame: the child's picture copied into a new frame, the bars
// written into its pixels, the deflection labels blended over them.
#include "filter/telemetry_overlay.h"
#include "telemetry/gauge_rendering.h"

namespace filter {

PVideoFrame TelemetryOverlay::gauge_frame(int32_t n, IScriptEnvironment* env) {
  PVideoFrame source = child->GetFrame(n, env);
  if (n < window_lead) return source;

  PVideoFrame target = env->NewVideoFrame(vi, 16);
  const int32_t H = target->GetHeight();
  fetch_window(n, env);
  if (layout_done == 0) lay_out_gauges(target->GetRowSize() / 4, H);

  const telemetry::PictureView from{source->GetReadPtr(), source->GetPitch(), source->GetRowSize() / 4,
                                    source->GetHeight()};
  const telemetry::FrameView to{target->GetWritePtr(), target->GetPitch(), target->GetRowSize() / 4, H};
  const telemetry::GaugeLabels labels = telemetry::render_gauges(from, to, *surfaces, channels);
  if (text_enabled) {
    telemetry::draw_gauge_labels(overlay->GetDC(), labels);
    text::GdiFlush();
    overlay->Apply(vi, target, target->GetPitch(), text::kTextColour, text::kHaloColour);
  }
  return target;
}

}  // namespace filter
