#include "signal/two_levels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "signal/sample_order.h"

namespace sig {

TwoLevels measure_two_levels(std::span<const int32_t> samples) {
  TwoLevels lv;
  if (samples.empty()) return lv;
  // Its buffers are kept for the next piece, on each thread.
  thread_local SampleOrder order;
  order.assign(samples);
  const size_t n = order.size();
  lv.min = order.min();
  lv.max = order.max();
  // Start between the 1st and 99th percentiles, which a few overshooting
  // samples cannot move, then from the levels' own midpoint: a train's duty
  // cycle keeps both levels well above 1 % of the samples. Each level is the
  // median of the samples on its side, which in ascending order are the
  // first `below` (at or under the midpoint) or the rest.
  int64_t mid2 = static_cast<int64_t>(order.value(n / 100)) + order.value(n - 1 - n / 100);  // twice the midpoint
  size_t below = 0;
  for (int round = 0; round < 2; ++round) {
    // 2x <= mid2 holds for x up to floor(mid2 / 2).
    below = order.at_most(mid2 >= 0 ? mid2 / 2 : -((1 - mid2) / 2));
    const size_t above = n - below;
    if (above == 0 || below == 0) {
      lv.low = lv.high = below == 0 ? lv.max : lv.min;
      return lv;
    }
    lv.low = order.value(below / 2);
    lv.high = order.value(below + above / 2);
    mid2 = static_cast<int64_t>(lv.low) + lv.high;
  }
  // Robust spread: 1.4826 x the median absolute deviation on each side.
  lv.noise = 1.4826 * static_cast<double>(std::max(order.kth_deviation(0, below, lv.low, below / 2),
                                                   order.kth_deviation(below, n, lv.high, (n - below) / 2)));
  return lv;
}

}  // namespace sig
