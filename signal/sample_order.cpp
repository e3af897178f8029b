#include "signal/sample_order.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace sig {

void sort_samples(std::span<const int32_t> samples, std::vector<int32_t>& sorted) {
  sorted.assign(samples.begin(), samples.end());
  if (sorted.size() < 64) {
    std::sort(sorted.begin(), sorted.end());
    return;
  }
  const auto [lo_it, hi_it] = std::minmax_element(sorted.begin(), sorted.end());
  const int32_t lo = *lo_it;
  if (static_cast<int64_t>(*hi_it) - lo > 0xFFFF) {
    std::sort(sorted.begin(), sorted.end());
    return;
  }
  // Least significant byte of the offset from the smallest value first, then
  // the most significant: each pass is stable, so the second keeps the first's order.
  std::vector<int32_t> buffer(sorted.size());
  for (int shift = 0; shift < 16; shift += 8) {
    std::array<size_t, 257> start{};
    for (const int32_t x : sorted) ++start[((static_cast<uint32_t>(x - lo) >> shift) & 0xFFu) + 1];
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const int32_t x : sorted) buffer[start[(static_cast<uint32_t>(x - lo) >> shift) & 0xFFu]++] = x;
    sorted.swap(buffer);
  }
}

int64_t kth_deviation(std::span<const int32_t> sorted, int32_t level, size_t k) {
  assert(k < sorted.size());
  // The smallest d with more than k samples within d of the level.
  auto within = [&](int64_t d) {
    const auto first =
        std::lower_bound(sorted.begin(), sorted.end(), level - d, [](int32_t x, int64_t v) { return x < v; });
    const auto last =
        std::upper_bound(sorted.begin(), sorted.end(), level + d, [](int64_t v, int32_t x) { return v < x; });
    return static_cast<size_t>(last - first);
  };
  int64_t lo = 0;
  int64_t hi = std::max(static_cast<int64_t>(level) - sorted.front(), static_cast<int64_t>(sorted.back()) - level);
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (within(mid) > k)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace sig
