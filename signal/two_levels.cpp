#include "signal/two_levels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "signal/sample_order.h"

namespace sig {

TwoLevels measure_two_levels(std::span<const int32_t> samples) {
  TwoLevels lv;
  if (samples.empty()) return lv;
  std::vector<int32_t> sorted;
  sort_samples(samples, sorted);
  const size_t n = sorted.size();
  lv.min = sorted.front();
  lv.max = sorted.back();
  // Start between the 1st and 99th percentiles, which a few overshooting
  // samples cannot move, then from the levels' own midpoint: a train's duty
  // cycle keeps both levels well above 1 % of the samples. Each level is the
  // median of the samples on its side, which in sorted order is a prefix
  // (below the midpoint) or the rest (above it).
  int64_t mid2 = static_cast<int64_t>(sorted[n / 100]) + sorted[n - 1 - n / 100];  // twice the midpoint
  size_t below = 0;
  for (int round = 0; round < 2; ++round) {
    below =
        static_cast<size_t>(std::partition_point(sorted.begin(), sorted.end(),
                                                 [mid2](int32_t x) { return 2 * static_cast<int64_t>(x) <= mid2; }) -
                            sorted.begin());
    const size_t above = n - below;
    if (above == 0 || below == 0) {
      lv.low = lv.high = below == 0 ? lv.max : lv.min;
      return lv;
    }
    lv.low = sorted[below / 2];
    lv.high = sorted[below + above / 2];
    mid2 = static_cast<int64_t>(lv.low) + lv.high;
  }
  // Robust spread: 1.4826 x the median absolute deviation on each side.
  const std::span<const int32_t> all(sorted);
  const std::span<const int32_t> low_side = all.first(below), high_side = all.subspan(below);
  lv.noise = 1.4826 * static_cast<double>(std::max(kth_deviation(low_side, lv.low, low_side.size() / 2),
                                                   kth_deviation(high_side, lv.high, high_side.size() / 2)));
  return lv;
}

}  // namespace sig
