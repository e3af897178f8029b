// The gauge frame: the child's picture copied into a new frame, the bars
// written into its pixels, the deflection labels blended over them.
#include <algorithm>
#include <cstring>

#include "filter/telemetry_overlay.h"
#include "telemetry/gauge_bars.h"

namespace {

constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kBlack = 0x000000;

// Copies whole 32-bit words row by row; only what both frames hold, so a
// source of another size cannot overrun the target.
void copy_picture(const VideoFrame& src, VideoFrame& dst) {
  const int rows = std::min(src.GetHeight(), dst.GetHeight());
  const int words = std::min(src.GetRowSize() / 4, dst.GetRowSize() / 4);
  if (rows <= 0 || words <= 0) return;
  const uint8_t* s = src.GetReadPtr();
  uint8_t* d = dst.GetWritePtr();
  for (int r = 0; r < rows; ++r) {
    std::memcpy(d + static_cast<int64_t>(r) * dst.GetPitch(), s + static_cast<int64_t>(r) * src.GetPitch(),
                static_cast<size_t>(words) * 4);
  }
}

}  // namespace

PVideoFrame TelemetryOverlay::gauge_frame(int32_t n, IScriptEnvironment* env) {
  PVideoFrame source = child->GetFrame(n, env);
  if (n < window_lead) return source;

  PVideoFrame target = env->NewVideoFrame(vi, 16);
  const int32_t H = target->GetHeight();
  fetch_window(n, env);
  if (layout_done == 0) lay_out_gauges(target->GetRowSize() / 4, H);

  DrawingContext* dc = nullptr;
  if (text_enabled) {
    dc = overlay->GetDC();
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    const RECT all{0, 0, 0x7FFF, 0x7FFF};
    FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
  }

  copy_picture(*source, *target);

  telemetry::GaugeLabels labels;
  if (surfaces) {
    const telemetry::FrameView view{target->GetWritePtr(), target->GetPitch(), target->GetRowSize() / 4, H};
    labels = telemetry::draw_gauge_bars(view, *surfaces, channels);
  }

  if (text_enabled) {
    for (int32_t i = 0; i < labels.count; ++i) {
      const telemetry::GaugeLabel& label = labels.items[i];
      char text[16];
      const int len = wsprintfA(text, "%d", label.deflection);
      TextOutA(dc, label.at.x, label.at.y, text, len);
    }
    GdiFlush();
    overlay->Apply(vi, target, target->GetPitch(), kYellow, kBlack);
  }
  return target;
}
