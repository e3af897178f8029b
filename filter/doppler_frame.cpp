// The Doppler readout: one line with the peak bin and the speed, drawn on
// every frame, also before the window lead.
#include "doppler/speed_readout.h"
#include "filter/telemetry_overlay.h"
#include "text/drawing_context.h"
#include "text/readout_position.h"

namespace filter {

PVideoFrame TelemetryOverlay::doppler_frame(int32_t n, IScriptEnvironment* env) {
  PVideoFrame frame = child->GetFrame(n, env);
  env->MakeWritable(&frame);

  const int32_t peak = find_peak_bin(n, env);

  text::DrawingContext* dc = overlay->GetDC();
  text::SetTextAlign(dc, text::TA_LEFT | text::TA_BASELINE);
  const text::RECT whole{0, 0, 0x7FFF, 0x7FFF};
  text::FillRect(dc, &whole, text::GetStockObject(text::BLACK_BRUSH));

  const int32_t speed = doppler::doppler_speed(ref_bin, peak);
  char line[doppler::kDopplerLineCapacity];
  const int length = text::wsprintfA(line, doppler::kDopplerFormat, peak, speed);

  const int32_t x = text::readout_x(child->GetParity(n), vi.width);
  text::TextOutA(dc, x, doppler::kDopplerBaseline, line, length);
  text::GdiFlush();

  overlay->Apply(vi, frame, frame->GetPitch(), text::kTextColour, text::kHaloColour);
  return frame;
}

}  // namespace filter
