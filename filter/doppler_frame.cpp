// The Doppler frame: the peak bin and the speed, drawn on every frame, also
// before the window lead.
#include "doppler/doppler_readout.h"
#include "doppler/speed_readout.h"
#include "filter/telemetry_overlay.h"
#include "text/readout_position.h"

namespace filter {

PVideoFrame TelemetryOverlay::doppler_frame(int32_t n, IScriptEnvironment* env) {
  PVideoFrame frame = child->GetFrame(n, env);
  env->MakeWritable(&frame);

  const int32_t peak = find_peak_bin(n, env);
  doppler::draw_doppler_readout(overlay->GetDC(), peak, doppler::doppler_speed(ref_bin, peak),
                                text::readout_x(child->GetParity(n), vi.width));
  text::GdiFlush();
  overlay->Apply(vi, frame, frame->GetPitch(), text::kTextColour, text::kHaloColour);
  return frame;
}

}  // namespace filter
