#include "filter/audio_window.h"

#include "base/audio_span.h"

namespace filter {

namespace {

// The window buffer is made once, at its final size; a clip whose frame rate
// would ask for more than this per window is refused rather than half-served.
constexpr int64_t kMaxWindowBytes = int64_t{1} << 30;

}  // namespace

int64_t AudioWindow::start(int32_t n, const VideoInfo& vi) const {
  return base::frame_audio_start(int64_t{n} - lead, vi.audio_samples_per_second, vi.fps_numerator,
                                 vi.fps_denominator);
}

base::WindowSamples AudioWindow::samples(const uint8_t* bytes, const VideoInfo& vi, int32_t channel) const {
  return base::WindowSamples{bytes, len, sample_frame_bytes, channel, vi.sample_type == SAMPLE_INT16};
}

void check_clip(const VideoInfo& source, const VideoInfo& vi, IScriptEnvironment* env) {
  if ((vi.pixel_type & CS_BGR32) != CS_BGR32) env->ThrowError("Quorvane: Only RGB32 video is supported at the moment.");
  if (vi.audio_samples_per_second == 0) env->ThrowError("Quorvane: clip has no audio");
  // A malformed format reads as no audio rather than as a window of nothing.
  if (vi.audio_samples_per_second < 0 || vi.nchannels < 1) env->ThrowError("Quorvane: clip has no audio");
  // A type of several bits (or none) would pass the converter unconverted
  // and leave the window without a sample size: the source's type must be
  // exactly one of the five.
  if (bytes_per_sample(source.sample_type) == 0)
    env->ThrowError("Quorvane: audio sample type must be one of 8-, 16-, 24- or 32-bit integer or float");
  if (vi.fps_numerator <= 0 || vi.fps_denominator <= 0) env->ThrowError("Quorvane: clip has no valid frame rate");
}

AudioWindow size_window(const VideoInfo& vi, bool doppler, int32_t fft_exponent, IScriptEnvironment* env) {
  const int64_t spf = base::samples_per_frame(vi.audio_samples_per_second, vi.fps_numerator, vi.fps_denominator);
  if (doppler) {
    if (fft_exponent < 1 || fft_exponent > 20) env->ThrowError("Quorvane: FFT size exponent must be from 1 to 20");
    if (spf < 1) env->ThrowError("Quorvane: Doppler needs at least one audio sample per frame");
  }

  AudioWindow w;
  w.sample_frame_bytes = vi.nchannels * bytes_per_sample(vi.sample_type);
  int64_t len;
  if (!doppler) {
    const base::AudioSpan span = base::pulse_window_span(0, vi.audio_samples_per_second, vi.fps_numerator,
                                                         vi.fps_denominator);
    w.lead = static_cast<int32_t>(base::pulse_window_lead(vi.audio_samples_per_second, vi.fps_numerator,
                                                          vi.fps_denominator));
    len = span.count;
  } else {
    const int64_t frames = (int64_t{1} << fft_exponent) / spf;
    len = spf * (frames + 1);  // always longer than fft_size
    w.lead = static_cast<int32_t>(frames / 2);
  }
  // A file claiming a frame every hour would otherwise take gigabytes of
  // window; in Doppler mode one frame's audio is what follows the period.
  if (base::past_window_clock(doppler ? spf : len, vi.audio_samples_per_second))
    env->ThrowError("Quorvane: frame rate too low: the audio window would span more than 2.1 seconds");
  if (len > INT32_MAX || len * w.sample_frame_bytes > kMaxWindowBytes) {
    env->ThrowError("Quorvane: audio window too large for this clip's frame rate");
  }
  w.len = static_cast<int32_t>(len);
  return w;
}

}  // namespace filter
