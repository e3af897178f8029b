// The power spectrum of overlapping Hann windows of a mono signal. Each
// window is zero-padded to twice its length so that the three bins around a
// peak sample its main lobe finely enough for the interpolation of
// tone_track.h to stay within a small fraction of a bin.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace flyby {

struct SpectrumShape {
  int rate = 0;      // samples per second
  int window = 0;    // samples in one window
  int hop = 0;       // samples from one window's start to the next
  int fft_size = 0;  // the padded transform's length

  double bin_hz() const { return static_cast<double>(rate) / fft_size; }
  int bins() const { return fft_size / 2 + 1; }
  // Windows that fit whole in `samples` samples.
  int64_t frames(int64_t samples) const { return samples < window ? 0 : (samples - window) / hop + 1; }
  // Window i's middle, in seconds from the first sample.
  double frame_time(int64_t i) const { return (static_cast<double>(i) * hop + window / 2.0) / rate; }
};

// About 85 ms windows (a power of two of samples), a quarter of that apart:
// fine enough in frequency for a note of 150 Hz, short enough in time for a
// pass that sweeps within a fifth of a second.
SpectrumShape spectrum_shape(int rate);

class ShortTimeSpectrum {
 public:
  explicit ShortTimeSpectrum(const SpectrumShape& shape);
  ~ShortTimeSpectrum();
  ShortTimeSpectrum(const ShortTimeSpectrum&) = delete;
  ShortTimeSpectrum& operator=(const ShortTimeSpectrum&) = delete;

  const SpectrumShape& shape() const { return shape_; }
  // Power of bins 0 .. fft_size / 2 of window i of `samples` (the window must
  // lie inside them). The span is valid until the next call.
  std::span<const double> power(std::span<const float> samples, int64_t i);

 private:
  SpectrumShape shape_;
  std::vector<double> taper_;
  double* in_ = nullptr;
  void* out_ = nullptr;  // fftw_complex[bins]
  void* plan_ = nullptr;
  std::vector<double> power_;
};

}  // namespace flyby
