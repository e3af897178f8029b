#include "filter/telemetry_overlay.h"

#include "base/audio_span.h"
#include "filter/sample_type_converter.h"

namespace filter {

namespace {

// The window buffer is made once, at its final size; a clip whose frame rate
// would ask for more than this per window is refused rather than half-served.
constexpr int64_t kMaxWindowBytes = int64_t{1} << 30;

}  // namespace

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
  channels.channel_count = 8;

  overlay = std::make_unique<text::TextOverlay>(vi.width, vi.height, "Arial", text_size);
  layout_done = 0;
  text_enabled = text_size != 0;

  if ((vi.pixel_type & CS_BGR32) != CS_BGR32) env->ThrowError("Quorvane: Only RGB32 video is supported at the moment.");
  if (vi.audio_samples_per_second == 0) env->ThrowError("Quorvane: clip has no audio");
  // A malformed format reads as no audio rather than as a window of nothing.
  if (vi.audio_samples_per_second < 0 || vi.nchannels < 1) env->ThrowError("Quorvane: clip has no audio");
  // A type of several bits (or none) would pass the converter unconverted
  // and leave the window without a sample size: the source's type must be
  // exactly one of the five.
  if (bytes_per_sample(clip->GetVideoInfo().sample_type) == 0)
    env->ThrowError("Quorvane: audio sample type must be one of 8-, 16-, 24- or 32-bit integer or float");
  if (vi.fps_numerator <= 0 || vi.fps_denominator <= 0) env->ThrowError("Quorvane: clip has no valid frame rate");
  if (!overlay->valid()) env->ThrowError("Quorvane: cannot make the text overlay (frame too large, or no font found)");

  const int64_t spf = base::samples_per_frame(vi.audio_samples_per_second, vi.fps_numerator, vi.fps_denominator);
  if (doppler) {
    if (fft_exponent < 1 || fft_exponent > 20) env->ThrowError("Quorvane: FFT size exponent must be from 1 to 20");
    if (spf < 1) env->ThrowError("Quorvane: Doppler needs at least one audio sample per frame");
  }

  sample_frame_bytes = vi.nchannels * bytes_per_sample(vi.sample_type);

  // Window sizing, in 64 bits so that an absurd rate is caught, not wrapped.
  int64_t len;
  if (!doppler) {
    window_lead = 1;
    len = 2 * spf;  // the frame before and the frame itself
  } else {
    const int64_t frames = fft_size / spf;
    len = spf * (frames + 1);  // always longer than fft_size
    window_lead = static_cast<int32_t>(frames / 2);
  }
  if (len > INT32_MAX || len * sample_frame_bytes > kMaxWindowBytes) {
    env->ThrowError("Quorvane: audio window too large for this clip's frame rate");
  }
  window_len = static_cast<int32_t>(len);
  window.assign(static_cast<size_t>(sample_frame_bytes) * static_cast<size_t>(window_len), 0);

  for (int k = 1; k <= telemetry::kChannelSlots; ++k) {
    channels.value[k] = 0;
    channels.neutral[k] = telemetry::kNeutralPulseUs;
    channels.min[k] = INT32_MAX;
    channels.max[k] = INT32_MIN;
  }
}

TelemetryOverlay::~TelemetryOverlay() = default;

int64_t TelemetryOverlay::window_start(int32_t n) const {
  // The window ends with frame n: it starts where frame n - lead's audio does.
  return base::frame_audio_start(int64_t{n} - window_lead, vi.audio_samples_per_second, vi.fps_numerator,
                                 vi.fps_denominator);
}

void TelemetryOverlay::read_window(int32_t n, IScriptEnvironment* env) {
  child->GetAudio(window.data(), window_start(n), window_len, env);
}

void TelemetryOverlay::fetch_window(int32_t n, IScriptEnvironment* env) {
  if (n == last_frame) return;  // the table still holds this frame's decode
  read_window(n, env);
  decode_pulse_train();
  last_frame = n;
}

base::WindowSamples TelemetryOverlay::samples() const {
  return base::WindowSamples{window.data(), window_len, sample_frame_bytes, audio_channel, vi.sample_type == SAMPLE_INT16};
}

PVideoFrame TelemetryOverlay::GetFrame(int n, IScriptEnvironment* env) {
  if (ref_bin != -1) return doppler_frame(n, env);
  if (!surfaces) return calibration_frame(n, env);
  return gauge_frame(n, env);
}

}  // namespace filter
