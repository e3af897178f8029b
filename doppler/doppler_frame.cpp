// The Doppler readout: one line with the peak bin and the speed, drawn on
// every frame, also before the window lead.
#include "doppler/speed_readout.h"
#include "filter/telemetry_overlay.h"
#include "text/drawing_context.h"
#include "text/readout_position.h"

PVideoFrame TelemetryOverlay::doppler_frame(int32_t n, IScriptEnvironment* env) {
  PVideoFrame frame = child->GetFrame(n, env);
  env->MakeWritable(&frame);

  const int32_t peak = find_peak_bin(n, env);

  DrawingContext* dc = overlay->GetDC();
  SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  const RECT whole{0, 0, 0x7FFF, 0x7FFF};
  FillRect(dc, &whole, GetStockObject(BLACK_BRUSH));

  const int32_t speed = doppler_speed(ref_bin, peak);
  char line[kDopplerLineCapacity];
  const int length = wsprintfA(line, kDopplerFormat, peak, speed);

  const int32_t x = readout_x(child->GetParity(n), vi.width);
  TextOutA(dc, x, kDopplerBaseline, line, length);
  GdiFlush();

  overlay->Apply(vi, frame, frame->GetPitch(), kTextColour, kHaloColour);
  return frame;
}
