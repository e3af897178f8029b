// Middle values of a set of measurements, by partial ordering.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace base {

// The k-th smallest of v, which is reordered; k < v.size().
template <typename T>
T kth_smallest(std::vector<T>& v, size_t k) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// The median of v, the upper of the two middle values for an even count; 0
// for none.
template <typename T>
T median(std::vector<T> v) {
  return v.empty() ? T{} : kth_smallest(v, v.size() / 2);
}

// The median of v (reordered), the lower of the two middle values for an
// even count; v holds one value or more.
template <typename T>
T lower_median(std::vector<T>& v) {
  return kth_smallest(v, (v.size() - 1) / 2);
}

}  // namespace base
