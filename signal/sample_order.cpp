#include "signal/sample_order.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstdint>

namespace sig {

namespace {

// The smallest d in [0, widest] with more than k samples within d of a
// level, `within(d)` counting them (it grows with d; widest takes them all).
template <class Within>
int64_t smallest_reach(int64_t widest, size_t k, Within within) {
  int64_t lo = 0, hi = widest;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (within(mid) > k)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace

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
  return smallest_reach(std::max(static_cast<int64_t>(level) - sorted.front(), static_cast<int64_t>(sorted.back()) - level),
                        k, within);
}

namespace {

// Counting pays where the values to count over are few beside the samples:
// it touches every value between the extremes once, the sort every sample
// a few times.
constexpr int64_t kCountedValuesPerSample = 16;
constexpr size_t kBlock = 64;  // values a running total is kept for

}  // namespace

void SampleOrder::assign(std::span<const int32_t> samples) {
  n_ = samples.size();
  counted_ = false;
  if (n_ == 0) return;
  // Plain locals, which the compiler keeps in registers: lanes in an array
  // would go through memory on every sample.
  int32_t lo = INT32_MAX, hi = INT32_MIN;
  for (const int32_t x : samples) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  min_ = lo;
  max_ = hi;
  const int64_t values = static_cast<int64_t>(max_) - min_ + 1;
  if (values > kCountedValuesPerSample * static_cast<int64_t>(n_) || n_ > UINT32_MAX) {
    sort_samples(samples, sorted_);
    return;
  }
  counted_ = true;
  const size_t blocks = (static_cast<size_t>(values) + kBlock - 1) / kBlock;
  count_.assign(blocks * kBlock, 0);
  // Locals: a store through uint32_t* may alias min_, which the loop would reload.
  uint32_t* const count = count_.data();
  const int64_t base = min_;
  for (const int32_t x : samples) ++count[static_cast<size_t>(x - base)];
  // A running total only at the end of each block (each block's sum in four
  // independent parts); a rank or a count inside a block adds its counts up.
  block_at_most_.resize(blocks);
  uint32_t run = 0;
  for (size_t b = 0; b < blocks; ++b) {
    std::array<uint32_t, 4> part{};
    const uint32_t* c = count + b * kBlock;
    for (size_t k = 0; k < kBlock; k += 4)
      for (size_t j = 0; j < 4; ++j) part[j] += c[k + j];
    run += part[0] + part[1] + part[2] + part[3];
    block_at_most_[b] = run;
  }
}

int32_t SampleOrder::value(size_t rank) const {
  assert(rank < n_);
  if (!counted_) return sorted_[rank];
  // The first block, then the first value in it, with more than `rank`
  // samples at or below it.
  const auto b = static_cast<size_t>(
      std::upper_bound(block_at_most_.begin(), block_at_most_.end(), static_cast<uint32_t>(rank)) -
      block_at_most_.begin());
  uint32_t run = b > 0 ? block_at_most_[b - 1] : 0;
  size_t v = b * kBlock;
  for (; (run += count_[v]) <= rank; ++v) {
  }
  return static_cast<int32_t>(min_ + static_cast<int64_t>(v));
}

size_t SampleOrder::at_most(int64_t v) const {
  if (v < min_) return 0;
  if (v >= max_) return n_;
  if (!counted_)
    return static_cast<size_t>(
        std::upper_bound(sorted_.begin(), sorted_.end(), v, [](int64_t a, int32_t x) { return a < x; }) -
        sorted_.begin());
  const auto i = static_cast<size_t>(v - min_), b = i / kBlock;
  uint32_t run = b > 0 ? block_at_most_[b - 1] : 0;
  for (size_t k = b * kBlock; k <= i; ++k) run += count_[k];
  return run;
}
int64_t SampleOrder::kth_deviation(size_t from, size_t to, int32_t level, size_t k) const {
  assert(from < to && to <= n_ && k < to - from);
  if (!counted_) return sig::kth_deviation(std::span(sorted_).subspan(from, to - from), level, k);
  // The smallest d with more than k of those samples within d of the level:
  // in ascending order, the ranks of [level - d, level + d] cut to [from, to).
  auto within = [&](int64_t d) {
    const size_t a = std::max(from, at_most(static_cast<int64_t>(level) - d - 1));
    const size_t b = std::min(to, at_most(static_cast<int64_t>(level) + d));
    return b > a ? b - a : 0;
  };
  return smallest_reach(std::max(static_cast<int64_t>(level) - value(from), static_cast<int64_t>(value(to - 1)) - level),
                        k, within);
}

}  // namespace sig
