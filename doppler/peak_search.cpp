/*
 * Runs one real FFT over the window and looks for the greatest power only in the bins around the
 * reference bin. search_peak owns the transform's memory and hands the spectrum to strongest_bin,
 * which takes its bounds from search_range. A peak of 0 means nothing was found, and doppler_speed
 * turns it into speed 0.
 */
#include "doppler/peak_search.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <memory>

namespace doppler {

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
struct ConfigDeleter {
  void operator()(kiss_fftr_cfg cfg) const { kiss_fftr_free(cfg); }
};

}  // namespace

BinRange search_range(int32_t ref_bin, int32_t last_bin) {
  // For ref_bin 101, lo is 404 / 5 = 80 and hi is 606 / 5 = 121, so bins 80 to 120 are searched.
  const int64_t lo = (4 * static_cast<int64_t>(ref_bin)) / 5;
  const int64_t hi = (6 * static_cast<int64_t>(ref_bin)) / 5;
  // Bins below 0 do not exist and bin last_bin is the last one read (hi is exclusive).
  const int64_t first = std::max<int64_t>(lo, 0);
  const int64_t end = std::min<int64_t>(hi, static_cast<int64_t>(last_bin) + 1);
  // A ref_bin of 0 or below ends up here, as does one whose lower bound lies past last_bin.
  if (first >= end) return {0, 0};
  return {static_cast<int32_t>(first), static_cast<int32_t>(end)};
}

int32_t strongest_bin(std::span<const kiss_fft_cpx> spectrum, int32_t ref_bin) {
  if (spectrum.empty()) return 0;
  const BinRange range = search_range(ref_bin, static_cast<int32_t>(spectrum.size() - 1));
  int32_t best = 0;
  double best_power = 0.0;
  for (int32_t i = range.lo; i < range.hi; ++i) {
    const kiss_fft_cpx& bin = spectrum[static_cast<size_t>(i)];
    const double power = bin.r * bin.r + bin.i * bin.i;
    // Strictly greater: the lowest of equal bins wins and a silent bin never does.
    if (power > best_power) {
      best_power = power;
      best = i;
    }
  }
  return best;
}

PeakSearch search_peak(const base::WindowSamples& samples, int32_t fft_size, int32_t ref_bin) {
  assert(fft_size >= 0 && samples.len >= fft_size);
  if (fft_size < 2) return {};
  std::unique_ptr<kiss_fftr_state, ConfigDeleter> cfg(kiss_fftr_alloc(fft_size, 0, nullptr, nullptr));
  if (!cfg) return {};
  // A real transform of N samples yields N / 2 + 1 bins: 1024 samples give 513.
  const size_t bins = static_cast<size_t>(fft_size) / 2 + 1;
  std::unique_ptr<kiss_fft_scalar, FreeDeleter> input(
      static_cast<kiss_fft_scalar*>(std::malloc(sizeof(kiss_fft_scalar) * static_cast<size_t>(fft_size))));
  std::unique_ptr<kiss_fft_cpx, FreeDeleter> output(
      static_cast<kiss_fft_cpx*>(std::malloc(sizeof(kiss_fft_cpx) * bins)));
  if (!input || !output) return {};

  kiss_fft_scalar* in = input.get();
  for (int32_t i = 0; i < fft_size; ++i) in[i] = static_cast<kiss_fft_scalar>(samples(i));
  kiss_fftr(cfg.get(), in, output.get());
  // transformed is true even for a peak of 0, which tells a silent range from a failed setup.
  return {strongest_bin(std::span<const kiss_fft_cpx>(output.get(), bins), ref_bin), true};
}

}  // namespace doppler
