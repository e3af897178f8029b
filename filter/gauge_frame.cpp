// The gauge frame: the child's picture copied into a new frame, the bars
// written into its pixels, the deflection labels blended over them.
#include <algorithm>
#include <array>
#include <span>

#include "filter/telemetry_overlay.h"
#include "telemetry/bar_fill.h"
#include "telemetry/gauge_bars.h"
#include "telemetry/picture_copy.h"

namespace filter {

PVideoFrame TelemetryOverlay::gauge_frame(int32_t n, IScriptEnvironment* env) {
  PVideoFrame source = child->GetFrame(n, env);
  if (n < window_lead) return source;

  PVideoFrame target = env->NewVideoFrame(vi, 16);
  const int32_t H = target->GetHeight();
  fetch_window(n, env);
  if (layout_done == 0) lay_out_gauges(target->GetRowSize() / 4, H);

  text::DrawingContext* dc = nullptr;
  if (text_enabled) {
    dc = overlay->GetDC();
    text::SetTextAlign(dc, text::TA_CENTER | text::TA_BASELINE);
    const text::RECT all{0, 0, 0x7FFF, 0x7FFF};
    text::FillRect(dc, &all, text::GetStockObject(text::BLACK_BRUSH));
  }

  // The picture, then the bars over it. The bars are worked out first so that
  // the copy can leave out the pixels they cover: the frame comes out the same.
  const telemetry::FrameView view{target->GetWritePtr(), target->GetPitch(), target->GetRowSize() / 4, H};
  const telemetry::GaugeBars gauges = telemetry::gauge_bars(*surfaces, channels, view.width, view.height);
  const telemetry::GaugeLabels& labels = gauges.labels;
  std::array<telemetry::FrameRect, telemetry::kSurfaceCount> covered;
  for (int32_t k = 0; k < labels.count; ++k) covered[k] = gauges.bars[k].rect;

  // Only what both frames hold, so a source of another size cannot overrun the target.
  const telemetry::FrameView common{view.bytes, view.pitch, std::min(view.width, source->GetRowSize() / 4),
                                    std::min(view.height, source->GetHeight())};
  telemetry::copy_picture_around(source->GetReadPtr(), source->GetPitch(), common,
                                 std::span(covered.data(), static_cast<size_t>(labels.count)));
  for (int32_t k = 0; k < labels.count; ++k) telemetry::fill_bar(view, gauges.bars[k].rect, gauges.bars[k].colour);

  if (text_enabled) {
    for (int32_t i = 0; i < labels.count; ++i) {
      const telemetry::GaugeLabel& label = labels.items[i];
      char text[16];
      const int len = text::wsprintfA(text, "%d", label.deflection);
      text::TextOutA(dc, label.at.x, label.at.y, text, len);
    }
    text::GdiFlush();
    overlay->Apply(vi, target, target->GetPitch(), text::kTextColour, text::kHaloColour);
  }
  return target;
}

}  // namespace filter
