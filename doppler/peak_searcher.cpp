/*
 * Runs a real-input transform over a window and picks the strongest bin near a reference; each
 * search overwrites the two kept buffers, so an instance serves one search at a time.
 */
#include "doppler/peak_searcher.h"

#include <cassert>
#include <span>

namespace doppler {

PeakSearcher::PeakSearcher(int32_t fft_size) : fft_size_(fft_size) {
  if (fft_size_ < 2 || fft_size_ % 2) return;  // as search_peak: no transform, peak 0
  cfg_.reset(kiss_fftr_alloc(fft_size_, 0, nullptr, nullptr));
  in_.resize(static_cast<size_t>(fft_size_));
  // A real transform of 1024 samples yields 513 bins, 0 to 512.
  out_.resize(static_cast<size_t>(fft_size_) / 2 + 1);
}

PeakSearch PeakSearcher::search(const base::WindowSamples& samples, int32_t ref_bin) {
  // Covers a refused size and a failed configuration alike: peak 0, transformed false.
  if (!cfg_) return {};
  assert(samples.len >= fft_size_);
  for (int32_t i = 0; i < fft_size_; ++i) in_[static_cast<size_t>(i)] = static_cast<kiss_fft_scalar>(samples(i));
  kiss_fftr(cfg_.get(), in_.data(), out_.data());
  return {strongest_bin(std::span<const kiss_fft_cpx>(out_), ref_bin), true};
}

}  // namespace doppler
