/*
 * Turns one window of samples at a time into a power spectrum, through buffers and an FFTW plan
 * built once in the constructor and reused by each call. Calls on one object share these buffers,
 * so they must not overlap, and a result must be read before the next call overwrites it.
 */
#include "flyby/short_time_spectrum.h"

#include <fftw3.h>

#include <cassert>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace flyby {

SpectrumShape spectrum_shape(int rate) {
  SpectrumShape s;
  s.rate = rate;
  s.window = 64;
  while (s.window * 2 <= 0.24 * rate) s.window *= 2;
  s.hop = s.window / 4;
  s.fft_size = s.window * 2;
  return s;
}

ShortTimeSpectrum::ShortTimeSpectrum(const SpectrumShape& shape) : shape_(shape) {
  assert(shape.window > 0 && shape.hop > 0 && shape.fft_size >= shape.window);
  taper_.resize(static_cast<size_t>(shape.window));
  // The half-sample offset makes the taper symmetric, with no weight exactly zero.
  for (int j = 0; j < shape.window; ++j)
    taper_[static_cast<size_t>(j)] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (j + 0.5) / shape.window);
  in_ = fftw_alloc_real(static_cast<size_t>(shape.fft_size));
  out_ = fftw_alloc_complex(static_cast<size_t>(shape.bins()));
  // A throwing constructor gets no destructor call, so both buffers are freed by hand here;
  // fftw_free accepts null.
  if (!in_ || !out_) {
    fftw_free(in_);
    fftw_free(out_);
    throw std::bad_alloc();
  }
  for (int j = 0; j < shape.fft_size; ++j) in_[j] = 0.0;
  // FFTW_ESTIMATE plans without trial runs: the same plan, and the same
  // figures, on every run.
  plan_ = fftw_plan_dft_r2c_1d(shape.fft_size, in_, static_cast<fftw_complex*>(out_), FFTW_ESTIMATE);
  if (!plan_) {
    fftw_free(in_);
    fftw_free(out_);
    throw std::runtime_error("no FFTW plan for a transform of this size");
  }
  power_.resize(static_cast<size_t>(shape.bins()));
}

ShortTimeSpectrum::~ShortTimeSpectrum() {
  fftw_destroy_plan(static_cast<fftw_plan>(plan_));
  fftw_free(in_);
  fftw_free(out_);
}

std::span<const double> ShortTimeSpectrum::power(std::span<const float> samples, int64_t i) {
  // With a hop of 1024, window 3 starts at sample 3072. The bounds check vanishes under NDEBUG,
  // leaving the range to the caller.
  const int64_t first = i * shape_.hop;
  assert(i >= 0 && first + shape_.window <= static_cast<int64_t>(samples.size()));
  const float* x = samples.data() + first;
  // The padding after the window stays zero from the constructor.
  for (int j = 0; j < shape_.window; ++j) in_[j] = taper_[static_cast<size_t>(j)] * x[j];
  // An out-of-place real-to-complex transform preserves its input by default, so the zero padding
  // survives.
  fftw_execute(static_cast<fftw_plan>(plan_));
  const fftw_complex* out = static_cast<const fftw_complex*>(out_);
  for (int k = 0; k < shape_.bins(); ++k) power_[static_cast<size_t>(k)] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
  return power_;
}

}  // namespace flyby
