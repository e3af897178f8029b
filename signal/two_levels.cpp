#include "signal/two_levels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sig {

namespace {

int32_t median_of(std::vector<int32_t>& v) {
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

double spread_around(const std::vector<int32_t>& v, int32_t level, std::vector<int32_t>& scratch) {
  if (v.empty()) return 0.0;
  scratch.clear();
  for (int32_t x : v) scratch.push_back(std::abs(x - level));
  return 1.4826 * median_of(scratch);
}

}  // namespace

TwoLevels measure_two_levels(std::span<const int32_t> samples) {
  TwoLevels lv;
  if (samples.empty()) return lv;
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  lv.min = *lo;
  lv.max = *hi;
  std::vector<int32_t> below, above, scratch;
  below.reserve(samples.size());
  above.reserve(samples.size());
  // Start between the 1st and 99th percentiles, which a few overshooting
  // samples cannot move, then from the levels' own midpoint: a train's duty
  // cycle keeps both levels well above 1 % of the samples.
  int64_t mid2 = 0;  // twice the midpoint
  {
    std::vector<int32_t> sorted(samples.begin(), samples.end());
    const auto n = static_cast<std::ptrdiff_t>(sorted.size());
    std::nth_element(sorted.begin(), sorted.begin() + n / 100, sorted.end());
    const int32_t p1 = sorted[static_cast<size_t>(n / 100)];
    std::nth_element(sorted.begin(), sorted.begin() + (n - 1 - n / 100), sorted.end());
    mid2 = static_cast<int64_t>(p1) + sorted[static_cast<size_t>(n - 1 - n / 100)];
  }
  for (int round = 0; round < 2; ++round) {
    below.clear();
    above.clear();
    for (int32_t x : samples) (2 * static_cast<int64_t>(x) > mid2 ? above : below).push_back(x);
    if (above.empty() || below.empty()) {
      lv.low = lv.high = below.empty() ? lv.max : lv.min;
      return lv;
    }
    lv.low = median_of(below);
    lv.high = median_of(above);
    mid2 = static_cast<int64_t>(lv.low) + lv.high;
  }
  lv.noise = std::max(spread_around(below, lv.low, scratch), spread_around(above, lv.high, scratch));
  return lv;
}

}  // namespace sig
