// search_peak for many windows of one size: the transform's configuration
// and buffers are made once and kept, so a whole clip's frames cost the
// transforms alone. The same transform and search, the same peak.
#pragma once

#include <kiss_fftr.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/window_samples.h"
#include "doppler/peak_search.h"

namespace doppler {

class PeakSearcher {
 public:
  explicit PeakSearcher(int32_t fft_size);

  // As search_peak(samples, fft_size, ref_bin); samples must hold fft_size sample frames.
  PeakSearch search(const base::WindowSamples& samples, int32_t ref_bin);

 private:
  struct ConfigFree {
    void operator()(kiss_fftr_cfg cfg) const { kiss_fftr_free(cfg); }
  };
  int32_t fft_size_;
  std::unique_ptr<kiss_fftr_state, ConfigFree> cfg_;
  std::vector<kiss_fft_scalar> in_;
  std::vector<kiss_fft_cpx> out_;
};

}  // namespace doppler
