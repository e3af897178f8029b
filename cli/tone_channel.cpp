/*
 * Scores how far a channel's strongest spectral line stands above its median bin, in decibels. The
 * survey fills one buffer through the caller's reader at each of the plan's window positions,
 * scores each window on its own and returns the median score, so a few odd windows do not decide
 * the result.
 */
#include "cli/tone_channel.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace cli {

double tone_prominence(std::span<const int32_t> samples) {
  size_t n = 256;
  if (samples.size() < n) return 0.0;
  while (n * 2 <= samples.size() && n < 4096) n *= 2;
  std::unique_ptr<std::remove_pointer_t<kiss_fftr_cfg>, decltype(&kiss_fftr_free)> cfg(
      kiss_fftr_alloc(static_cast<int>(n), 0, nullptr, nullptr), &kiss_fftr_free);
  if (!cfg) return 0.0;
  // A constant offset has to go before windowing: the Hann window would spread it from bin 0 into
  // bin 1, which the peak search includes.
  double mean = 0.0;
  for (size_t i = 0; i < n; ++i) mean += samples[i];
  mean /= static_cast<double>(n);
  std::vector<kiss_fft_scalar> in(n);
  for (size_t i = 0; i < n; ++i)
    in[i] = (samples[i] - mean) * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n));
  std::vector<kiss_fft_cpx> out(n / 2 + 1);
  kiss_fftr(cfg.get(), in.data(), out.data());
  std::vector<double> power(n / 2 - 1);  // without the DC and the last bin
  for (size_t k = 1; k < n / 2; ++k) power[k - 1] = out[k].r * out[k].r + out[k].i * out[k].i;
  const double peak = *std::max_element(power.begin(), power.end());
  std::nth_element(power.begin(), power.begin() + static_cast<std::ptrdiff_t>(power.size() / 2), power.end());
  const double median = power[power.size() / 2];
  if (peak <= 0.0) return 0.0;
  // A peak 1000 times the median gives 30 dB; a zero median under a nonzero peak has no finite
  // ratio, so it scores a fixed 200.
  return median > 0.0 ? 10.0 * std::log10(peak / median) : 200.0;
}

double survey_tone(const sig::SampleReader& read, const sig::SurveyPlan& plan) {
  const auto len = static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(plan.total_samples, 0), 4096));
  if (len < 256) return 0.0;
  std::vector<int32_t> samples(len);
  std::vector<double> found;
  for (int32_t k = 0; k < std::max(plan.windows, 1); ++k) {
    read(sig::survey_window_start(plan, k), samples);
    found.push_back(tone_prominence(samples));
  }
  // An even count takes the upper of the two middle scores: 10, 20, 35 and 40 give 35.
  std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(found.size() / 2), found.end());
  return found[found.size() / 2];
}

}  // namespace cli
