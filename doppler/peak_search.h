// The Doppler peak search over plain data: a window of samples in, the
// strongest spectral bin near the reference bin out. No host involved.
#pragma once

#include <kiss_fft.h>

#include <cstdint>
#include <span>

#include "base/window_samples.h"

namespace doppler {

// Bins lo up to, not including, hi. Empty when lo >= hi.
struct BinRange {
  int32_t lo = 0;
  int32_t hi = 0;
};

// The bins searched around ref_bin: from 4/5 of it up to, not including, 6/5
// of it, truncated toward zero. The range is cut to the spectrum's bins 0 to
// last_bin (inclusive), so the search never reads outside the transform's
// output, and products are formed in 64 bits so that an extreme ref_bin
// cannot overflow; wherever the 32-bit products fit the bounds are the same.
BinRange search_range(int32_t ref_bin, int32_t last_bin);

// The lowest bin of the range whose power re^2 + im^2 is strictly the
// largest; 0 when no bin of the range has positive power.
int32_t strongest_bin(std::span<const kiss_fft_cpx> spectrum, int32_t ref_bin);

struct PeakSearch {
  int32_t peak = 0;
  bool transformed = false;  // false: no configuration or buffer could be made
};

// Transforms the first fft_size samples as they stand (no window function,
// no mean removal, no scaling) and searches the spectrum around ref_bin.
// samples must hold at least fft_size sample frames. The transform's
// configuration and buffers live only for this call. When one of them cannot
// be made (an odd fft_size, exhausted memory) the peak is 0.
PeakSearch search_peak(const base::WindowSamples& samples, int32_t fft_size, int32_t ref_bin);

}  // namespace doppler
