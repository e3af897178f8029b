/*
 * Sums the power spectra of the survey's windows and compares the strongest bin with the median
 * bin to judge whether a steady tone is present. Each window has its mean removed and is tapered
 * before the transform, and only the summed spectrum is searched. Input that cannot be judged
 * returns early with found still false.
 */
#include "signal/tone_search.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace sig {

namespace {

struct ConfigFree {
  void operator()(kiss_fftr_cfg cfg) const { kiss_fftr_free(cfg); }
};

constexpr int32_t kMinSize = 256;
constexpr double kLowestHz = 20.0;

}  // namespace

ToneEvidence find_tone(const SampleReader& read, const SurveyPlan& plan) {
  ToneEvidence tone;
  if (plan.rate <= 0 || plan.total_samples <= 0) return tone;
  const int64_t window = std::min<int64_t>(std::llround(plan.window_ms * 1e-3 * plan.rate), plan.total_samples);
  // Doubles while the result still fits: a window of 4800 samples gives 4096. One shorter than 256
  // leaves size above window and ends the search.
  int32_t size = kMinSize;
  while (int64_t{size} * 2 <= window) size *= 2;
  if (size > window) return tone;
  std::unique_ptr<kiss_fftr_state, ConfigFree> cfg(kiss_fftr_alloc(size, 0, nullptr, nullptr));
  if (!cfg) return tone;

  std::vector<int32_t> samples(static_cast<size_t>(size));
  std::vector<kiss_fft_scalar> in(static_cast<size_t>(size));
  std::vector<kiss_fft_cpx> out(static_cast<size_t>(size / 2 + 1));
  std::vector<double> power(out.size(), 0.0);
  // A Hann window keeps a strong tone's leakage off the median and makes the
  // peak's shape a parabola in its logarithm.
  std::vector<double> hann(static_cast<size_t>(size));
  for (size_t i = 0; i < hann.size(); ++i) hann[i] = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / size);
  for (int32_t k = 0; k < plan.windows; ++k) {
    read(survey_window_start(plan, k), samples);
    double mean = 0;
    for (int32_t s : samples) mean += s;
    mean /= size;
    for (size_t i = 0; i < samples.size(); ++i) in[i] = (samples[i] - mean) * hann[i];
    kiss_fftr(cfg.get(), in.data(), out.data());
    // Adding powers drops the phase, so a tone cannot cancel itself between windows.
    for (size_t i = 0; i < out.size(); ++i) power[i] += out[i].r * out[i].r + out[i].i * out[i].i;
  }
  // At least 1, so that power[k - 1] exists below; at 48000 Hz and size 4096, 1.7 rounds up to bin
  // 2.
  const size_t low = std::max<size_t>(1, static_cast<size_t>(std::ceil(kLowestHz * size / plan.rate)));
  if (low + 2 >= power.size()) return tone;
  // The last bin cannot be the peak, which keeps power[k + 1] in range.
  const auto peak = std::max_element(power.begin() + static_cast<ptrdiff_t>(low), power.end() - 1);
  std::vector<double> sorted(power.begin() + static_cast<ptrdiff_t>(low), power.end());
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<ptrdiff_t>(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  // An all-zero spectrum stops here, before its logarithm is taken.
  if (*peak <= 0) return tone;
  tone.prominence_db = median > 0 ? 10.0 * std::log10(*peak / median) : 300.0;
  // Between the strongest bin and its neighbours, the parabola through their
  // logarithms puts the tone within a small part of a bin.
  const size_t k = static_cast<size_t>(peak - power.begin());
  const double a = std::log(std::max(power[k - 1], 1e-300)), b = std::log(power[k]),
               c = std::log(std::max(power[k + 1], 1e-300));
  const double denominator = a - 2 * b + c;
  // With logarithms 1, 3, 2 the denominator is -3 and the shift +0.17, towards the stronger
  // neighbour.
  const double shift = denominator < 0 ? std::clamp(0.5 * (a - c) / denominator, -0.5, 0.5) : 0.0;
  tone.hz = (static_cast<double>(k) + shift) * plan.rate / size;
  tone.found = tone.prominence_db >= kToneProminenceDb;
  return tone;
}

}  // namespace sig
