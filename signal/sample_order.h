// Order statistics of sample spans for the level measurement, which takes
// several medians of each conditioning piece. The values are those sorting
// the samples would give.
//
// SampleOrder answers them without moving the samples where their spread
// is small beside their count (a piece of 16-bit audio): it counts the
// samples at each value, once, with running totals every few values, and
// every rank after that is a binary search and a short sum. Elsewhere it sorts them once (by counting, in two passes of 256
// buckets, when they spread over 16 bits or less) and every rank is a lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sig {

// `sorted` becomes the samples in ascending order.
void sort_samples(std::span<const int32_t> samples, std::vector<int32_t>& sorted);

// The k-th smallest (from 0) of |x - level| over the samples of `sorted`,
// which must be ascending; requires k < sorted.size().
int64_t kth_deviation(std::span<const int32_t> sorted, int32_t level, size_t k);

class SampleOrder {
 public:
  // Forgets the samples before; keeps its buffers for the next ones.
  void assign(std::span<const int32_t> samples);

  size_t size() const { return n_; }
  int32_t min() const { return min_; }
  int32_t max() const { return max_; }
  // The rank-th smallest sample, from 0; requires rank < size().
  int32_t value(size_t rank) const;
  // How many samples are v or less.
  size_t at_most(int64_t v) const;
  // The k-th smallest (from 0) of |x - level| over the samples of ranks
  // [from, to); requires k < to - from.
  int64_t kth_deviation(size_t from, size_t to, int32_t level, size_t k) const;

 private:
  size_t n_ = 0;
  int32_t min_ = 0, max_ = 0;
  bool counted_ = false;
  // Counted: count_[v - min_] samples at v; block_at_most_[b], samples at or
  // below the last value of block b (values kBlock a block from min_).
  std::vector<uint32_t> count_, block_at_most_;
  std::vector<int32_t> sorted_;  // otherwise
};

}  // namespace sig
