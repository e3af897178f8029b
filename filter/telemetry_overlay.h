// The one filter behind all three script functions: it passes its child's
// format, audio and parity through and draws, on every frame, what the audio
// of that frame says. Its mode follows from ref_bin and surfaces:
//   Doppler      ref_bin != -1
//   calibration  ref_bin == -1, no surfaces
//   gauges       ref_bin == -1, surfaces present
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "filter/audio_window.h"
#include "filter/host_interface.h"
#include "base/window_samples.h"
#include "telemetry/channel_table.h"
#include "telemetry/surface_config.h"
#include "text/text_overlay.h"

namespace filter {

class TelemetryOverlay : public GenericVideoFilter {
 public:
  // Fails through env->ThrowError; frame requests never fail.
  TelemetryOverlay(PClip clip, int32_t text_size, int32_t ref_bin, int32_t fft_exponent, IScriptEnvironment* env);
  ~TelemetryOverlay() override;

  // Puts the filter in gauge mode; called once by the Quorvane creation.
  void set_surfaces(std::unique_ptr<telemetry::SurfaceTable> table) { surfaces = std::move(table); }

  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override;

  // The window's size and reach, as audio_window.h sizes it.
  AudioWindow shape() const { return {window_len, window_lead, sample_frame_bytes}; }
  // First sample frame of frame n's window, for n >= window_lead.
  int64_t window_start(int32_t n) const;
  // Fetches frame n's window into `window` (no caching, no decoding).
  void read_window(int32_t n, IScriptEnvironment* env);
  // Pulse modes: fetches and decodes frame n's window unless n was analysed last.
  void fetch_window(int32_t n, IScriptEnvironment* env);
  // Sample i of the window, first audio channel, as a signed value.
  int32_t read_sample(int32_t i) const { return samples()(i); }
  base::WindowSamples samples() const;

  void decode_pulse_train();
  int32_t find_peak_bin(int32_t n, IScriptEnvironment* env);
  void lay_out_gauges(int32_t W, int32_t H);

  // The three frame producers.
  PVideoFrame calibration_frame(int32_t n, IScriptEnvironment* env);
  PVideoFrame gauge_frame(int32_t n, IScriptEnvironment* env);
  PVideoFrame doppler_frame(int32_t n, IScriptEnvironment* env);

  // State, open to the producers in telemetry/ and doppler/ and to tests.
  std::unique_ptr<telemetry::SurfaceTable> surfaces;
  int32_t ref_bin = -1;
  int32_t peak_bin = -1;
  int32_t fft_size = 0;
  int32_t audio_channel = 0;
  std::vector<uint8_t> window;
  int32_t last_frame = -1;
  int32_t window_len = 0;
  int32_t sample_frame_bytes = 0;
  int32_t window_lead = 0;
  telemetry::ChannelTable channels;
  int32_t window_max = 0, window_min = 0, threshold = 0;
  int32_t layout_done = 0;
  int32_t text_enabled = 0;
  std::unique_ptr<text::TextOverlay> overlay;
};

}  // namespace filter
