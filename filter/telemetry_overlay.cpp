/*
 * Sets up the overlay filter and picks the frame routine for its mode. The constructor sizes one
 * window buffer, which read_window fills; the pulse modes then decode it into channels through
 * fetch_window, while Doppler searches its spectrum. last_frame names the frame whose result is
 * held, so asking for it again costs no second read.
 */
#include "filter/telemetry_overlay.h"

#include "filter/sample_type_converter.h"

namespace filter {

TelemetryOverlay::TelemetryOverlay(PClip clip, int32_t text_size, int32_t ref_bin_arg, int32_t fft_exponent,
                                   IScriptEnvironment* env)
    : GenericVideoFilter(SampleTypeConverter::Create(clip, SAMPLE_INT8 | SAMPLE_INT16, SAMPLE_INT16)) {
  const bool doppler = ref_bin_arg != -1;
  ref_bin = ref_bin_arg;
  // The pulse modes never use fft_size; no exponent may reach an undefined shift.
  fft_size = fft_exponent >= 0 && fft_exponent <= 30 ? int32_t{1} << fft_exponent : 0;
  surfaces.reset();
  peak_bin = -1;
  audio_channel = 0;
  last_frame = -1;
  channels = telemetry::initial_channel_table();

  overlay = std::make_unique<text::TextOverlay>(vi.width, vi.height, "Arial", text_size);
  layout_done = 0;
  text_enabled = text_size != 0;

  // The base received a copy of the handle, so clip still shows the script's own sample type; vi
  // already carries the converted one.
  check_clip(clip->GetVideoInfo(), vi, env);
  if (!overlay->valid()) env->ThrowError("Quorvane: cannot make the text overlay (frame too large, or no font found)");
  const AudioWindow w = size_window(vi, doppler, fft_exponent, env);
  window_len = w.len;
  window_lead = w.lead;
  sample_frame_bytes = w.sample_frame_bytes;
  window.assign(w.bytes(), 0);
}

TelemetryOverlay::~TelemetryOverlay() = default;

int64_t TelemetryOverlay::window_start(int32_t n) const {
  return shape().start(n, vi);
}

void TelemetryOverlay::read_window(int32_t n, IScriptEnvironment* env) {
  // Callers turn away n below window_lead first, which keeps the window from starting before frame
  // 0.
  child->GetAudio(window.data(), window_start(n), window_len, env);
}

void TelemetryOverlay::fetch_window(int32_t n, IScriptEnvironment* env) {
  if (n == last_frame) return;  // the table still holds this frame's decode
  read_window(n, env);
  decode_pulse_train();
  last_frame = n;
}

base::WindowSamples TelemetryOverlay::samples() const {
  return shape().samples(window.data(), vi, audio_channel);
}

PVideoFrame TelemetryOverlay::GetFrame(int n, IScriptEnvironment* env) {
  if (ref_bin != -1) return doppler_frame(n, env);
  // With Doppler ruled out, having surfaces is what separates the gauge mode from calibration.
  if (!surfaces) return calibration_frame(n, env);
  return gauge_frame(n, env);
}

}  // namespace filter
