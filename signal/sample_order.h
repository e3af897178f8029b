// Order statistics of sample spans for the level measurement, which takes
// several medians of each conditioning piece: the samples are sorted once
// (by counting, in two passes of 256 buckets, when they spread over 16 bits
// or less: the decoder's scale), and every median after that is a lookup or
// a binary search. The values are those std::nth_element would give.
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

}  // namespace sig
