#include "signal/transitions.h"

#include <cassert>
#include <cmath>
#include <cstdint>

#include "signal/train_shape.h"

namespace sig {

Passages find_passages(std::span<const int32_t> samples, const TwoLevels& lv) {
  assert(lv.distinct());
  Passages p;
  const double band = kBandFraction * lv.swing();
  const double low_edge = lv.low + band, high_edge = lv.high - band;
  // The samples are integers: x <= low_edge exactly when x <= floor(low_edge),
  // x >= high_edge when x >= ceil(high_edge). Compared so, the walk through
  // each band (most of the samples) needs no conversion to double.
  const auto low_top = static_cast<int64_t>(std::floor(low_edge));
  const auto high_bottom = static_cast<int64_t>(std::ceil(high_edge));
  auto in_low = [low_top](int64_t x) { return x <= low_top; };
  auto in_high = [high_bottom](int64_t x) { return x >= high_bottom; };
  const double mid = 0.5 * (static_cast<double>(lv.low) + lv.high);
  const auto n = static_cast<int32_t>(samples.size());

  int32_t i = 0;
  while (i < n && !in_low(samples[i]) && !in_high(samples[i])) ++i;
  if (i == n) return p;
  bool high = in_high(samples[i]);
  p.starts_high = high;
  while (i < n) {
    // Walk the band we are in.
    if (high)
      while (i < n && in_high(samples[i])) ++i;
    else
      while (i < n && in_low(samples[i])) ++i;
    if (i == n) break;
    const int32_t leave = i - 1;
    double reach = lv.fraction(samples[i]);
    double crossing = -1.0;
    int32_t j = i;
    for (; j < n; ++j) {
      const int32_t x = samples[j];
      if (high ? in_high(x) : in_low(x)) break;  // back: an excursion
      if (high ? in_low(x) : in_high(x)) break;  // the other band: a passage
      const double f = lv.fraction(x);
      reach = high ? std::min(reach, f) : std::max(reach, f);
    }
    if (j == n) break;  // the signal ends between the bands
    const int32_t x = samples[j];
    if (high ? in_high(x) : in_low(x)) {
      p.excursions.push_back({i, j - 1, !high, reach});
      i = j;
      continue;
    }
    // The last crossing of the midpoint between leave and j.
    for (int32_t k = j; k > leave; --k) {
      const double a = samples[k - 1], b = samples[k];
      if ((a - mid) * (b - mid) <= 0.0 && a != b) {
        crossing = (k - 1) + (mid - a) / (b - a);
        break;
      }
    }
    if (crossing < 0.0) crossing = j;
    p.transitions.push_back({leave, j, !high, crossing});
    high = !high;
    i = j;
  }
  return p;
}

std::vector<Cluster> find_clusters(std::span<const int32_t> samples, const TwoLevels& lv,
                                   const std::vector<Transition>& t, int32_t rate) {
  std::vector<Cluster> clusters;
  const double min_gap = kMinSegmentUs * 1e-6 * rate;
  const double mid = 0.5 * (static_cast<double>(lv.low) + lv.high);
  const auto n = static_cast<int32_t>(t.size());
  for (int32_t a = 0; a < n;) {
    int32_t b = a;
    while (b + 1 < n && t[b + 1].at - t[b].at < min_gap) ++b;
    if (b > a) {
      Cluster c{a, b, -1};
      if ((b - a) % 2 == 0) {
        // Score each candidate step: samples before it on the old level's
        // side of the midpoint count for it, as do samples after it on the new one's.
        const double old_sign = t[a].rising ? -1.0 : 1.0;
        double best = -1e300;
        for (int32_t k = a; k <= b; k += 2) {
          double score = 0.0;
          for (int32_t i = t[a].leave + 1; i < t[b].arrive; ++i) {
            const double d = samples[i] - mid;
            score += i < t[k].at ? old_sign * d : -old_sign * d;
          }
          if (score > best) {
            best = score;
            c.kept = k;
          }
        }
      }
      clusters.push_back(c);
    }
    a = b + 1;
  }
  return clusters;
}

std::vector<Transition> real_transitions(const std::vector<Transition>& t, const std::vector<Cluster>& clusters) {
  std::vector<Transition> out;
  out.reserve(t.size());
  size_t c = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(t.size()); ++i) {
    if (c < clusters.size() && i == clusters[c].first) {
      if (clusters[c].kept >= 0) out.push_back(t[clusters[c].kept]);
      i = clusters[c].last;
      ++c;
      continue;
    }
    out.push_back(t[i]);
  }
  return out;
}

}  // namespace sig
