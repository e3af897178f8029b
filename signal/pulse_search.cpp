#include "signal/pulse_search.h"

#include <algorithm>
#include <cmath>

#include "signal/chain_repair.h"
#include "signal/train_shape.h"

namespace sig {

double UnitStretch::mean(int32_t a, int32_t b) const {
  const auto n = static_cast<int32_t>(sum.size()) - 1;
  a = std::clamp(a, 0, n);
  b = std::clamp(b, 0, n);
  return b > a ? (sum[static_cast<size_t>(b)] - sum[static_cast<size_t>(a)]) / (b - a) : 0.0;
}

namespace {

// Each sample's score as the start of a pulse: a box of the pulse's length
// against the context on both sides, and the steeper of its two edges'
// short steps; a real pulse has both, the codec's smooth bumps seldom.
// This runs on every sample: the sums are taken directly where they all lie
// inside the stretch, and through mean(), which clamps them, at its ends.
std::vector<double> pulse_scores(const UnitStretch& s, const PulseScale& scale) {
  const int32_t n = s.size(), length = scale.pulse, context = scale.context, skip = scale.skip;
  std::vector<double> score(static_cast<size_t>(n), -1.0);
  const double* sum = s.sum.data();
  const double per_pulse = 1.0 / length, per_context = 1.0 / context, per_skip = 1.0 / skip;
  for (int32_t i = context; i + length + context <= n; ++i) {
    const int32_t end = i + length;
    double box, rise, fall;
    if (i - 1 - skip >= 0 && end + 1 + skip <= n) {
      box = (sum[end] - sum[i]) * per_pulse -
            0.5 * ((sum[i] - sum[i - context]) + (sum[end + context] - sum[end])) * per_context;
      rise = ((sum[i + 1 + skip] - sum[i + 1]) - (sum[i - 1] - sum[i - 1 - skip])) * per_skip;
      fall = ((sum[end - 1] - sum[end - 1 - skip]) - (sum[end + 1 + skip] - sum[end + 1])) * per_skip;
    } else {
      box = s.mean(i, end) - 0.5 * (s.mean(i - context, i) + s.mean(end, end + context));
      rise = s.mean(i + 1, i + 1 + skip) - s.mean(i - 1 - skip, i - 1);
      fall = s.mean(end - 1 - skip, end - 1) - s.mean(end + 1, end + 1 + skip);
    }
    score[static_cast<size_t>(i)] = 0.5 * (box + std::min(rise, fall));
  }
  return score;
}

// The best-scoring chain of candidates (each its score less kPulseCost)
// that a train can be: within a frame (`per_frame` pulses) consecutive
// starts kMinSpacingUs..kMaxSpacingUs apart, from a frame's last pulse to
// the next frame's first more than kSyncGapUs. It may begin and end
// anywhere in a frame (the stretch's ends cut frames).
PulseChain best_chain(const std::vector<Candidate>& c, int32_t per_frame, double samples_per_us) {
  const auto n = static_cast<int32_t>(c.size());
  const double min_spacing = kMinSpacingUs * samples_per_us, max_spacing = kMaxSpacingUs * samples_per_us;
  const double gap = kSyncGapUs * samples_per_us;
  // best[slot(i, place)]: the best chain ending at candidate i in that place;
  // from[]: the slot before it there.
  std::vector<double> best(static_cast<size_t>(n) * per_frame);
  std::vector<int32_t> from(static_cast<size_t>(n) * per_frame, -1);
  auto slot = [per_frame](int32_t i, int32_t place) { return static_cast<size_t>(i) * per_frame + place; };
  const int32_t last_place = per_frame - 1;
  int32_t gap_next = 0;  // candidates before it lie more than a sync gap before the current one
  double gap_best = -1e300;
  int32_t gap_from = -1;
  for (int32_t i = 0; i < n; ++i) {
    while (gap_next < i && c[i].at - c[gap_next].at > gap) {
      if (best[slot(gap_next, last_place)] > gap_best) {
        gap_best = best[slot(gap_next, last_place)];
        gap_from = static_cast<int32_t>(slot(gap_next, last_place));
      }
      ++gap_next;
    }
    const double gain = c[i].score - kPulseCost;
    for (int32_t place = 0; place < per_frame; ++place) best[slot(i, place)] = gain;
    if (gap_from >= 0 && gap_best + gain > best[slot(i, 0)]) {
      best[slot(i, 0)] = gap_best + gain;
      from[slot(i, 0)] = gap_from;
    }
    for (int32_t p = i - 1; p >= 0 && c[i].at - c[p].at <= max_spacing; --p) {
      if (c[i].at - c[p].at < min_spacing) continue;
      for (int32_t place = 1; place < per_frame; ++place) {
        const double s = best[slot(p, place - 1)] + gain;
        if (s > best[slot(i, place)]) {
          best[slot(i, place)] = s;
          from[slot(i, place)] = static_cast<int32_t>(slot(p, place - 1));
        }
      }
    }
  }
  PulseChain chain;
  if (n == 0) return chain;
  const auto end = static_cast<int32_t>(std::max_element(best.begin(), best.end()) - best.begin());
  for (int32_t k = end; k >= 0; k = from[static_cast<size_t>(k)]) chain.push_back({k / per_frame, k % per_frame});
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace

void chain_by_structure(const UnitStretch& s, const PulseScale& scale, int32_t per_frame,
                        std::vector<Candidate>& cands, PulseChain& chain) {
  const std::vector<double> score = pulse_scores(s, scale);
  for (int32_t i = scale.context + 1; i + 1 + scale.pulse + scale.context <= s.size(); ++i) {
    const double v = score[static_cast<size_t>(i)];
    if (v > kMinPulseScore && v >= score[static_cast<size_t>(i) - 1] && v > score[static_cast<size_t>(i) + 1])
      cands.push_back({i, v});
  }
  chain = best_chain(cands, per_frame, scale.samples_per_us);
  if (chain.size() < static_cast<size_t>(per_frame)) {  // not a frame's worth
    chain.clear();
    return;
  }
  mend_by_neighbours(cands, chain, per_frame, scale.samples_per_us);
}

void chain_of_passages(std::span<const Transition> passages, bool high, int32_t per_frame, double samples_per_us,
                       std::vector<Candidate>& cands, PulseChain& chain) {
  std::vector<double> at;
  for (size_t k = 0; k + 1 < passages.size(); ++k) {
    if (passages[k].rising != high || passages[k + 1].rising == high) continue;
    at.push_back(passages[k].at);
    ++k;
  }
  const double gap = kSyncGapUs * samples_per_us;
  size_t first_gap = at.size();
  for (size_t k = 1; k < at.size() && first_gap == at.size(); ++k)
    if (at[k] - at[k - 1] > gap) first_gap = k;
  int32_t place = 0;
  for (size_t k = 0; k < at.size(); ++k) {
    if (k > 0 && at[k] - at[k - 1] > gap) place = 0;
    const int32_t in_frame = k < first_gap ? per_frame - static_cast<int32_t>(first_gap - k) : place++;
    cands.push_back({static_cast<int32_t>(std::floor(at[k])) + 1, 1.0});
    chain.push_back({static_cast<int32_t>(k), in_frame});
  }
}

}  // namespace sig
