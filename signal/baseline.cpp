#include "signal/baseline.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "signal/pulse_rebuild.h"
#include "signal/train_shape.h"

namespace sig {

namespace {

struct Edge {
  int32_t first = 0;  // first difference of the run: the edge leaves sample first - 1
  int32_t last = 0;   // last difference: the edge arrives at sample last
  bool rising = false;
};

// The k-th smallest of v (moved about).
template <typename T>
T kth(std::vector<T>& v, size_t k) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

class Line {
 public:
  explicit Line(std::span<const int32_t> x) : x_(x), n_(static_cast<int32_t>(x.size())) {}
  int32_t size() const { return n_; }
  int32_t operator()(int32_t i) const { return x_[static_cast<size_t>(i)]; }
  int32_t diff(int32_t i) const { return x_[static_cast<size_t>(i)] - x_[static_cast<size_t>(i - 1)]; }

  // The steep run of one sign nearest to its steepest difference in
  // [from, to] (1 <= from <= to < size), reaching out while a difference
  // keeps kEdgeExtent of that one, no further than `limit` samples.
  Edge edge_near(int32_t from, int32_t to, bool rising, int32_t limit) const {
    const int32_t sign = rising ? 1 : -1;
    int32_t p = from;
    for (int32_t j = from; j <= to; ++j)
      if (sign * diff(j) > sign * diff(p)) p = j;
    const int32_t reach = std::max(1, static_cast<int32_t>(kEdgeExtent * sign * diff(p)));
    int32_t first = p, last = p;
    while (first - 1 >= std::max(1, p - limit) && sign * diff(first - 1) >= reach) --first;
    while (last + 1 <= std::min(n_ - 1, p + limit) && sign * diff(last + 1) >= reach) ++last;
    return {first, last, rising};
  }

 private:
  std::span<const int32_t> x_;
  int32_t n_;
};

// Every steep run of one sign whose largest difference reaches `step`.
std::vector<Edge> steep_runs(const Line& x, int32_t step) {
  std::vector<Edge> runs;
  for (int32_t i = 1; i < x.size();) {
    const int32_t d = x.diff(i);
    if (std::abs(d) < step) {
      ++i;
      continue;
    }
    const bool rising = d > 0;
    int32_t last = i;
    while (last + 1 < x.size() && (x.diff(last + 1) > 0) == rising) ++last;
    runs.push_back({i, last, rising});
    i = last + 1;
  }
  return runs;
}

// The marker pulses' length in samples and their direction, from the steep
// runs: every pulse has the same length, so the time from a run of one
// direction to the next run of the other has a sharp mode at it; the pauses
// between pulses vary with the sticks. 0 when no such mode shows.
struct PulseShape {
  int32_t length = 0;
  bool high = true;  // the pulses go up
};

PulseShape pulse_shape(const std::vector<Edge>& runs, int32_t rate) {
  const auto lo = static_cast<int32_t>(kMinPulseUs * 1e-6 * rate);
  const auto hi = static_cast<int32_t>(std::ceil(kMaxPulseUs * 1e-6 * rate));
  PulseShape best;
  int32_t best_votes = 0;
  for (const bool high : {true, false}) {
    std::vector<int32_t> votes(static_cast<size_t>(hi + 2), 0);
    for (size_t k = 0; k + 1 < runs.size(); ++k) {
      if (runs[k].rising != high || runs[k + 1].rising == high) continue;
      const int32_t len = runs[k + 1].first - runs[k].first;
      if (len >= lo && len <= hi) ++votes[static_cast<size_t>(len)];
    }
    // A length a sample either way counts alike.
    for (int32_t len = std::max(lo, 1); len <= hi; ++len) {
      const int32_t v = votes[static_cast<size_t>(len - 1)] + votes[static_cast<size_t>(len)] +
                        votes[static_cast<size_t>(len + 1)];
      if (v > best_votes) {
        best_votes = v;
        best = {len, high};
      }
    }
  }
  return best_votes >= 4 ? best : PulseShape{};
}

// The pulses: where a step of the pulse's direction and one of the other
// direction a pulse length later together stand out. A filter's rebound or
// a codec's ripple makes one step or the other, rarely both that far apart.
std::vector<Edge> pulse_edges(const Line& x, int32_t rate, PulseShape shape) {
  const int32_t n = x.size();
  const int32_t k = std::max<int32_t>(1, static_cast<int32_t>(std::lround(kStepUs * 1e-6 * rate)));
  const int32_t L = shape.length;
  const int32_t sign = shape.high ? 1 : -1;
  const int32_t first = k, last = n - 1 - L - k;  // where a score reads inside the stretch
  if (last - first < 4) return {};
  std::vector<int64_t> score(static_cast<size_t>(last - first + 1));
  for (int32_t t = first; t <= last; ++t)
    score[static_cast<size_t>(t - first)] =
        sign * ((static_cast<int64_t>(x(t + k)) - x(t - k)) - (static_cast<int64_t>(x(t + L + k)) - x(t + L - k)));
  std::vector<int64_t> sorted = score;
  const int64_t strong = kth(sorted, sorted.size() - 1 - sorted.size() / 200);
  if (strong <= 0) return {};
  struct Candidate {
    int32_t t;
    int64_t score;
  };
  std::vector<Candidate> peaks;
  for (int32_t t = first; t <= last; ++t) {
    const int64_t v = score[static_cast<size_t>(t - first)];
    if (static_cast<double>(v) < kPulseScore * static_cast<double>(strong)) continue;
    if (t > first && score[static_cast<size_t>(t - first - 1)] > v) continue;
    if (t < last && score[static_cast<size_t>(t - first + 1)] >= v) continue;
    peaks.push_back({t, v});
  }
  // Strongest first; pulse starts lie kMinSpacingUs apart at least.
  std::sort(peaks.begin(), peaks.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  const auto spacing = static_cast<int32_t>(kSpacingShare * kMinSpacingUs * 1e-6 * rate);
  std::vector<int32_t> starts;
  for (const Candidate& c : peaks) {
    bool free = true;
    for (int32_t s : starts) free = free && std::abs(s - c.t) >= spacing;
    if (free) starts.push_back(c.t);
  }
  std::sort(starts.begin(), starts.end());
  std::vector<Edge> edges;
  for (int32_t t : starts) {
    const int32_t lead_from = std::max(1, t - k + 1), lead_to = std::min(n - 1, t + k);
    const int32_t tail_from = std::max(1, t + L - k + 1), tail_to = std::min(n - 1, t + L + k);
    const Edge lead = x.edge_near(lead_from, lead_to, shape.high, 2 * k);
    const Edge tail = x.edge_near(tail_from, tail_to, !shape.high, 2 * k);
    if (!edges.empty() && lead.first <= edges.back().last) continue;
    if (tail.first <= lead.last) continue;
    edges.push_back(lead);
    edges.push_back(tail);
  }
  return edges;
}

}  // namespace

BaselineCounts restore_baseline(std::span<const int32_t> in, int32_t rate, std::span<int32_t> out,
                                const TrainEvidence* known) {
  assert(in.size() == out.size() && rate > 0);
  BaselineCounts counts;
  const auto n = static_cast<int32_t>(in.size());
  if (n < 16) return counts;
  const Line x(in);
  if (known && known->found && known->high > known->low) {
    // Most stretches hold the train's levels: a glance tells, and the rest is
    // left undone. Only the edges, and noise now and then, lie off both.
    const int64_t band = static_cast<int64_t>(kOffLevel * (known->high - known->low));
    // Every kGlanceStride-th sample is plenty for a share.
    int32_t off = 0, looked = 0;
    for (size_t i = 0; i < in.size(); i += kGlanceStride, ++looked)
      off += std::abs(in[i] - known->low) > band && std::abs(in[i] - known->high) > band;
    if (off < kOffLevelShare * looked) return counts;
  }

  // The edge steps: the largest differences, where a train's edges are some
  // percent of the samples; the noise: the typical one.
  std::vector<int32_t> mag(static_cast<size_t>(n - 1));
  for (int32_t i = 1; i < n; ++i) mag[static_cast<size_t>(i - 1)] = std::abs(x.diff(i));
  const int32_t typical = kth(mag, mag.size() / 2);
  const int32_t steep = kth(mag, mag.size() - 1 - mag.size() / 200);
  if (steep <= 0 || steep < 8 * std::max(typical, 1)) return counts;

  PulseShape shape;
  if (known && known->found && known->pulse_us > 0.0 && known->polarity != Polarity::unknown)
    shape = {static_cast<int32_t>(std::lround(known->pulse_us * 1e-6 * rate)),
             known->polarity == Polarity::high_pulses};
  else
    shape = pulse_shape(steep_runs(x, std::max(1, static_cast<int32_t>(kEdgeStep * steep))), rate);
  if (shape.length < 2) return counts;
  const std::vector<Edge> edges = pulse_edges(x, rate, shape);
  counts.edges = static_cast<int32_t>(edges.size());
  if (edges.size() < 4) return counts;

  // The levels to write: the train's own where a survey saw them, else the
  // edges' median size about the median of their middles.
  int32_t low, high;
  if (known && known->found && known->high > known->low) {
    low = known->low;
    high = known->high;
  } else {
    std::vector<int32_t> size, middle;
    for (const Edge& e : edges) {
      size.push_back(std::abs(x(e.last) - x(e.first - 1)));
      middle.push_back(static_cast<int32_t>((static_cast<int64_t>(x(e.last)) + x(e.first - 1)) / 2));
    }
    const int32_t swing = kth(size, size.size() / 2);
    const int32_t mid = kth(middle, middle.size() / 2);
    low = mid - swing / 2;
    high = low + swing;
  }
  const int32_t swing = high - low;
  if (swing <= 0) return counts;

  // How far the flat parts wander: each one's median, away from its edges,
  // against the level it should hold.
  const auto skip = static_cast<int32_t>(std::llround(kEdgeSkipUs * 1e-6 * rate));
  const auto chunk = std::max<int32_t>(3, static_cast<int32_t>(std::lround(kWanderChunkUs * 1e-6 * rate)));
  std::vector<int32_t> wander, part;
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    const int32_t from = edges[k].last + skip, to = edges[k + 1].first - 1 - skip;
    const int32_t chunks = (to - from + 1) / chunk;
    for (int32_t c = 0; c < chunks; ++c) {
      // Spread over the flat part, its two ends included, where a droop is furthest.
      const int32_t at = chunks == 1 ? from : from + c * (to - from + 1 - chunk) / (chunks - 1);
      part.assign(in.begin() + at, in.begin() + at + chunk);
      wander.push_back(kth(part, part.size() / 2) - (edges[k].rising ? high : low));
    }
  }
  if (wander.size() < 4) return counts;
  std::sort(wander.begin(), wander.end());
  const size_t tenth = wander.size() / 10;
  counts.moved = static_cast<double>(wander[wander.size() - 1 - tenth] - wander[tenth]) / swing;
  if (counts.moved <= kBaselineMove) return counts;

  // Two flat levels, joined by the edges' own samples.
  std::vector<int32_t> restored(in.size());
  int32_t level = edges.front().rising ? low : high;
  int32_t i = 0;
  for (const Edge& e : edges) {
    for (; i < e.first - 1; ++i) restored[static_cast<size_t>(i)] = level;
    const int32_t to = e.rising ? high : low;
    const double from_x = x(e.first - 1), to_x = x(e.last);
    restored[static_cast<size_t>(i++)] = level;
    for (; i < e.last; ++i) {
      const double f = std::clamp((x(i) - from_x) / (to_x - from_x), 0.0, 1.0);
      restored[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround(level + f * (to - level)));
    }
    level = to;
  }
  for (; i < n; ++i) restored[static_cast<size_t>(i)] = level;

  // Only where the train shows through what was written.
  if (!find_pulse_train(restored, rate).found) return counts;
  std::copy(restored.begin(), restored.end(), out.begin());
  counts.restored = true;
  return counts;
}

}  // namespace sig
