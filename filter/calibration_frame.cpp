// The calibration readout: one line per decoded channel with its current
// offset and the extremes seen so far, the numbers a user takes the gauge
// parameters from.
#include "filter/telemetry_overlay.h"
#include "text/readout_position.h"

namespace filter {

PVideoFrame TelemetryOverlay::calibration_frame(int32_t n, IScriptEnvironment* env) {
  PVideoFrame frame = child->GetFrame(n, env);
  env->MakeWritable(&frame);
  if (n < window_lead) return frame;

  fetch_window(n, env);

  text::DrawingContext* dc = overlay->GetDC();
  text::SetTextAlign(dc, text::TA_LEFT | text::TA_BASELINE);
  const text::RECT all{0, 0, 0x7FFF, 0x7FFF};
  text::FillRect(dc, &all, text::GetStockObject(text::BLACK_BRUSH));

  // The count is read before every line; the slot bound only guards the table.
  for (int32_t k = 1; k <= channels.channel_count && k <= telemetry::kChannelSlots; ++k) {
    char line[64];  // the longest line is 41 characters
    const int len = text::wsprintfA(line, "Ch%d: %8d %8d %8d", k, channels.value[k], channels.min[k], channels.max[k]);
    const int32_t x = text::readout_x(child->GetParity(n), vi.width);
    const int32_t y = 128 * k;
    text::TextOutA(dc, x, y, line, len);
  }
  text::GdiFlush();
  overlay->Apply(vi, frame, frame->GetPitch(), text::kTextColour, text::kHaloColour);
  return frame;
}

}  // namespace filter
