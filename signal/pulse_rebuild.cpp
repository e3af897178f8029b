#include "signal/pulse_rebuild.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "signal/median.h"
#include "signal/train_shape.h"

namespace sig {

namespace {

struct Candidate {
  int32_t at;  // first sample of the box
  double score;
};

// Where u crosses `level` in direction `rising` between samples from and to,
// the crossing nearest `near`; `near` itself when there is none.
double crossing_near(const std::vector<double>& u, int32_t from, int32_t to, double level, bool rising, double near) {
  from = std::max<int32_t>(from, 1);
  to = std::min<int32_t>(to, static_cast<int32_t>(u.size()) - 1);
  double best = near, best_d = 1e300;
  for (int32_t k = from; k <= to; ++k) {
    const double a = u[static_cast<size_t>(k - 1)], b = u[static_cast<size_t>(k)];
    if (rising ? (a < level && b >= level) : (a > level && b <= level)) {
      const double t = (k - 1) + (level - a) / (b - a);
      if (std::abs(t - near) < best_d) {
        best_d = std::abs(t - near);
        best = t;
      }
    }
  }
  return best;
}

// The best-scoring chain of candidates (each its score less kPulseCost) that a train can be: within a frame
// (`per_frame` pulses) consecutive starts kMinSpacingUs..kMaxSpacingUs
// apart, from a frame's last pulse to the next frame's first more than
// kSyncGapUs. It may begin and end anywhere in a frame (the stretch's ends
// cut frames). Returns candidate indices in order, with each one's place in
// its frame.
std::vector<std::pair<int32_t, int32_t>> best_chain(const std::vector<Candidate>& c, int32_t per_frame,
                                                    double samples_per_us) {
  const auto n = static_cast<int32_t>(c.size());
  const auto J = per_frame;
  const double min_sp = kMinSpacingUs * samples_per_us, max_sp = kMaxSpacingUs * samples_per_us;
  const double gap = kSyncGapUs * samples_per_us;
  std::vector<double> best(static_cast<size_t>(n) * J);
  std::vector<int32_t> from(static_cast<size_t>(n) * J, -1);
  auto at = [J](int32_t i, int32_t j) { return static_cast<size_t>(i) * J + j; };
  int32_t gap_next = 0;  // candidates before it lie more than a sync gap before the current one
  double gap_best = -1e300;
  int32_t gap_from = -1;
  for (int32_t i = 0; i < n; ++i) {
    while (gap_next < i && c[i].at - c[gap_next].at > gap) {
      if (best[at(gap_next, J - 1)] > gap_best) {
        gap_best = best[at(gap_next, J - 1)];
        gap_from = static_cast<int32_t>(at(gap_next, J - 1));
      }
      ++gap_next;
    }
    const double gain = c[i].score - kPulseCost;
    for (int32_t j = 0; j < J; ++j) best[at(i, j)] = gain;
    if (gap_from >= 0 && gap_best + gain > best[at(i, 0)]) {
      best[at(i, 0)] = gap_best + gain;
      from[at(i, 0)] = gap_from;
    }
    for (int32_t p = i - 1; p >= 0 && c[i].at - c[p].at <= max_sp; --p) {
      if (c[i].at - c[p].at < min_sp) continue;
      for (int32_t j = 1; j < J; ++j) {
        const double s = best[at(p, j - 1)] + gain;
        if (s > best[at(i, j)]) {
          best[at(i, j)] = s;
          from[at(i, j)] = static_cast<int32_t>(at(p, j - 1));
        }
      }
    }
  }
  std::vector<std::pair<int32_t, int32_t>> chain;
  if (n == 0) return chain;
  const auto end = static_cast<int32_t>(std::max_element(best.begin(), best.end()) - best.begin());
  for (int32_t k = end; k >= 0; k = from[static_cast<size_t>(k)]) chain.emplace_back(k / J, k % J);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// A pulse the codec's noise drew a bump ahead of: where the frames before
// and after agree on a pulse's place in the frame (a stick moving slowly)
// and this frame's pulse lies far from it, a candidate at their place that
// keeps the frame's spacings takes its place. A stick that really jumps has
// no candidate there but noise, which rarely sits that close.
void mend_by_neighbours(const std::vector<Candidate>& c, std::vector<std::pair<int32_t, int32_t>>& chain,
                        int32_t per_frame, double samples_per_us) {
  const auto J = static_cast<size_t>(per_frame);
  const double min_sp = kMinSpacingUs * samples_per_us, max_sp = kMaxSpacingUs * samples_per_us;
  const double gap = kSyncGapUs * samples_per_us, near = kNeighbourUs * samples_per_us;
  const double far = kMendUs * samples_per_us, slack = kMendSlackUs * samples_per_us;
  // Whole frames, by the chain index of their first pulse, consecutive in the chain.
  std::vector<size_t> frames;
  for (size_t k = 0; k + J <= chain.size(); ++k)
    if (chain[k].second == 0 && chain[k + J - 1].second == per_frame - 1) frames.push_back(k);
  auto at = [&](size_t k) { return static_cast<double>(c[static_cast<size_t>(chain[k].first)].at); };
  std::vector<double> want(J), reach(J);
  std::vector<char> off(J);
  // The frames next to it on both sides, or at a stretch's end the two
  // next to it on one side; consecutive in the chain.
  auto whole = [&](size_t f, ptrdiff_t d) {
    const auto g = static_cast<ptrdiff_t>(f) + d;
    return g >= 0 && g < static_cast<ptrdiff_t>(frames.size()) &&
           frames[static_cast<size_t>(g)] == frames[f] + static_cast<size_t>(d * static_cast<ptrdiff_t>(J));
  };
  for (size_t f = 0; f < frames.size(); ++f) {
    ptrdiff_t da = -1, db = 1;
    if (!whole(f, -1) || !whole(f, 1)) {
      if (whole(f, 1) && whole(f, 2)) {
        da = 1;
        db = 2;
      } else if (whole(f, -1) && whole(f, -2)) {
        da = -2;
        db = -1;
      } else {
        continue;
      }
    }
    const size_t m = frames[f];
    const size_t a = frames[static_cast<size_t>(static_cast<ptrdiff_t>(f) + da)];
    const size_t b = frames[static_cast<size_t>(static_cast<ptrdiff_t>(f) + db)];
    // The first pulse of whatever follows this frame in the chain, if anything does.
    const bool followed = m + J < chain.size();
    const size_t after_frame = m + J;
    for (size_t j = 1; j < J; ++j) {
      const double before = at(a + j) - at(a), after = at(b + j) - at(b);
      want[j] = at(m) + 0.5 * (before + after);
      reach[j] = 0.5 * std::abs(before - after) + slack;
      off[j] = std::abs(before - after) <= near && std::abs(at(m + j) - want[j]) > far;
    }
    // Neighbours that are off themselves are judged where they belong, so
    // that two misplaced pulses in a row are both mended.
    auto place = [&](size_t j) { return j == 0 || !off[j] ? at(m + j) : want[j]; };
    const std::vector<std::pair<int32_t, int32_t>> kept(chain.begin() + static_cast<std::ptrdiff_t>(m),
                                                        chain.begin() + static_cast<std::ptrdiff_t>(m + J));
    for (size_t j = 1; j < J; ++j) {
      if (!off[j]) continue;
      const double prev = place(j - 1);
      const double next = j + 1 < J ? place(j + 1) : followed ? at(after_frame) : 1e300;
      int32_t best = -1;
      for (int32_t i = 0; i < static_cast<int32_t>(c.size()); ++i) {
        const double t = c[static_cast<size_t>(i)].at;
        if (std::abs(t - want[j]) > reach[j] || t - prev < min_sp || t - prev > max_sp) continue;
        if (j + 1 < J ? (next - t < min_sp || next - t > max_sp) : next - t <= gap) continue;
        if (best < 0 || c[static_cast<size_t>(i)].score > c[static_cast<size_t>(best)].score) best = i;
      }
      if (best >= 0) chain[m + j].first = best;
    }
    // The frame as mended must keep its spacings (one pulse mended and its
    // misplaced neighbour not could leave two on one place): else as it was.
    bool keeps = !followed || at(after_frame) - at(m + J - 1) > gap;
    for (size_t j = 1; j < J && keeps; ++j)
      keeps = at(m + j) - at(m + j - 1) >= min_sp && at(m + j) - at(m + j - 1) <= max_sp;
    if (!keeps) std::copy(kept.begin(), kept.end(), chain.begin() + static_cast<std::ptrdiff_t>(m));
  }
}

// Servo values change slowly beside a frame's period: each width of a frame
// with whole frames on both sides becomes the median of its own and theirs.
// That keeps a steady value, a stick's ramp (the middle of three monotonic
// values) and a step, and drops the one frame a codec's bump pulled aside.
// The frame keeps its first pulse's place; the others follow from the widths.
void median_of_neighbours(const std::vector<std::pair<int32_t, int32_t>>& chain, std::vector<double>& starts,
                          int32_t per_frame) {
  const auto J = static_cast<size_t>(per_frame);
  if (J < 2) return;
  std::vector<size_t> frames;  // chain index of each whole frame's first pulse
  for (size_t k = 0; k + J <= chain.size(); ++k)
    if (chain[k].second == 0 && chain[k + J - 1].second == per_frame - 1) frames.push_back(k);
  const std::vector<double> was = starts;
  for (size_t f = 1; f + 1 < frames.size(); ++f) {
    const size_t a = frames[f - 1], m = frames[f], b = frames[f + 1];
    if (m != a + J || b != m + J) continue;
    for (size_t j = 1; j < J; ++j) {
      double w[3] = {was[a + j] - was[a + j - 1], was[m + j] - was[m + j - 1], was[b + j] - was[b + j - 1]};
      std::sort(w, w + 3);
      starts[m + j] = starts[m + j - 1] + w[1];
    }
  }
}

}  // namespace

namespace {

// The ideal train fitted to a stretch read on the levels lo and hi.
struct Fit {
  bool found = false;
  int32_t pulses = 0;
  int32_t first = 0, last = 0;  // the stretch it covers, inclusive
  int32_t pulse_from = 0, pulse_to = 0;  // its first pulse's start and its last pulse's end
  std::vector<double> ideal;    // from first: 0 idle, 1 inside a pulse
  std::vector<char> at_edge;    // samples an edge's shape decides
  std::vector<double> u;        // the samples on the same scale, whole stretch
  std::vector<double> starts, ends;  // each pulse's edges, in samples: where the ideal train crosses 0.5
  double inside = 0.0, outside = 0.0;  // median of u in the pulses and between them
};

// The pulses a stretch's passages show, each a passage into a pulse and the
// next out of it, as a chain: a candidate at each pulse's first sample, and
// its place in its frame. A frame starts after a sync gap; the pulses before
// the stretch's first gap end a frame cut by the stretch's start.
void chain_of_passages(std::span<const Transition> passages, bool high, int32_t per_frame, double samples_per_us,
                       std::vector<Candidate>& cands, std::vector<std::pair<int32_t, int32_t>>& chain) {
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
    chain.emplace_back(static_cast<int32_t>(k), in_frame);
  }
}

// The mean of samples a..b-1 from their running sums (sum[i]: the first i
// samples), the range clamped to the samples; 0 for an empty one.
double mean_of_sums(const std::vector<double>& sum, int32_t a, int32_t b) {
  const auto n = static_cast<int32_t>(sum.size()) - 1;
  a = std::clamp(a, 0, n);
  b = std::clamp(b, 0, n);
  return b > a ? (sum[static_cast<size_t>(b)] - sum[static_cast<size_t>(a)]) / (b - a) : 0.0;
}

// The pulses the train's structure finds in a stretch (`sum`: its running
// sums on the 0..1 scale; pulses L samples long, context m, edges skip), as
// a chain as best_chain gives it, mended by the frames around; empty where
// not a frame's worth shows.
void chain_by_structure(const std::vector<double>& sum, int32_t L, int32_t m, int32_t skip, int32_t per_frame,
                        double samples_per_us, std::vector<Candidate>& cands,
                        std::vector<std::pair<int32_t, int32_t>>& chain) {
  const auto n = static_cast<int32_t>(sum.size()) - 1;
  auto mean = [&sum](int32_t a, int32_t b) { return mean_of_sums(sum, a, b); };
  // A box of the pulse's length against the context on both sides, and
  // the steeper of its two edges' short steps: a real pulse has both, the
  // codec's smooth bumps seldom. This runs on every sample: the sums are
  // taken directly where they all lie inside the stretch, and through
  // `mean`, which clamps them, at its ends.
  std::vector<double> score(static_cast<size_t>(n), -1.0);
  const double* S = sum.data();
  const double per_pulse = 1.0 / L, per_context = 1.0 / m, per_skip = 1.0 / skip;
  for (int32_t i = m; i + L + m <= n; ++i) {
    double box, rise, fall;
    if (i - 1 - skip >= 0 && i + L + 1 + skip <= n) {
      box = (S[i + L] - S[i]) * per_pulse - 0.5 * ((S[i] - S[i - m]) + (S[i + L + m] - S[i + L])) * per_context;
      rise = ((S[i + 1 + skip] - S[i + 1]) - (S[i - 1] - S[i - 1 - skip])) * per_skip;
      fall = ((S[i + L - 1] - S[i + L - 1 - skip]) - (S[i + L + 1 + skip] - S[i + L + 1])) * per_skip;
    } else {
      box = mean(i, i + L) - 0.5 * (mean(i - m, i) + mean(i + L, i + L + m));
      rise = mean(i + 1, i + 1 + skip) - mean(i - 1 - skip, i - 1);
      fall = mean(i + L - 1 - skip, i + L - 1) - mean(i + L + 1, i + L + 1 + skip);
    }
    score[static_cast<size_t>(i)] = 0.5 * (box + std::min(rise, fall));
  }
  for (int32_t i = m + 1; i + 1 + L + m <= n; ++i) {
    const double s = score[static_cast<size_t>(i)];
    if (s > kMinPulseScore && s >= score[static_cast<size_t>(i) - 1] && s > score[static_cast<size_t>(i) + 1])
      cands.push_back({i, s});
  }
  chain = best_chain(cands, per_frame, samples_per_us);
  if (chain.size() < static_cast<size_t>(per_frame)) {  // not a frame's worth
    chain.clear();
    return;
  }
  mend_by_neighbours(cands, chain, per_frame, samples_per_us);
}

// The pulses are found by the train's structure, or where `passages` are
// given (a lossy copy's clear stretch), are theirs: one a pair of passages
// into a pulse and out of it.
Fit fit_train(std::span<const int32_t> in, int32_t rate, double lo, double hi, const TrainEvidence& ev,
              const std::span<const Transition>* passages) {
  Fit fit;
  const auto n = static_cast<int32_t>(in.size());
  const double spu = rate * 1e-6;
  const auto L = std::max<int32_t>(2, static_cast<int32_t>(std::lround(ev.pulse_us * spu)));
  const auto m = std::max<int32_t>(1, static_cast<int32_t>(std::lround(kContextUs * spu)));
  const auto skip = std::max<int32_t>(1, static_cast<int32_t>(std::lround(kEdgeSkipUs * spu)));
  if (n < 4 * (L + 2 * m)) return fit;
  const bool high = ev.polarity == Polarity::high_pulses;

  // 0 at the idle level, 1 inside a marker pulse.
  std::vector<double>& u = fit.u;
  u.resize(static_cast<size_t>(n));
  std::vector<double> sum(static_cast<size_t>(n) + 1, 0.0);
  const double scale = 1.0 / (hi - lo);
  for (int32_t i = 0; i < n; ++i) {
    const double f = (in[static_cast<size_t>(i)] - lo) * scale;
    u[static_cast<size_t>(i)] = high ? f : 1.0 - f;
  }
  for (int32_t i = 0; i < n; ++i) sum[static_cast<size_t>(i) + 1] = sum[static_cast<size_t>(i)] + u[static_cast<size_t>(i)];
  auto mean = [&sum](int32_t a, int32_t b) { return mean_of_sums(sum, a, b); };

  std::vector<Candidate> cands;
  std::vector<std::pair<int32_t, int32_t>> chain;
  if (passages)
    chain_of_passages(*passages, high, ev.channel_count + 1, spu, cands, chain);
  else
    chain_by_structure(sum, L, m, skip, ev.channel_count + 1, spu, cands, chain);
  if (chain.empty()) return fit;

  // Each pulse's edges, from the levels beside them.
  std::vector<double> starts, ends, lengths, rise_steps, fall_steps;
  for (const auto& link : chain) {
    const int32_t i = cands[static_cast<size_t>(link.first)].at, e = i + L;
    const double before = mean(i - skip - m, i - skip), after = mean(i + skip, i + skip + m);
    const double inside = mean(e - skip - m, e - skip), beyond = mean(e + skip, e + skip + m);
    const double t1 = crossing_near(u, i - skip - 1, i + skip + 1, 0.5 * (before + after), true, i - 0.5);
    const double t2 = crossing_near(u, e - skip - 1, e + skip + 1, 0.5 * (inside + beyond), false, e - 0.5);
    starts.push_back(t1);
    ends.push_back(t2);
    rise_steps.push_back(after - before);
    fall_steps.push_back(inside - beyond);
    lengths.push_back(t2 - t1);
  }
  // Both edges of a pulse tell its start; where they agree their mean is
  // the better for it, where they do not (a bump of the codec's at one of
  // them) the edge with the taller step is believed.
  const double length = median(lengths);
  for (size_t k = 0; k < starts.size(); ++k) {
    const double from_end = ends[k] - length;
    if (std::abs(starts[k] - from_end) <= kEdgeAgreement * spu)
      starts[k] = 0.5 * (starts[k] + from_end);
    else if (fall_steps[k] > rise_steps[k])
      starts[k] = from_end;
    ends[k] = starts[k] + length;
  }
  median_of_neighbours(chain, starts, ev.channel_count + 1);
  for (size_t k = 0; k < starts.size(); ++k) ends[k] = starts[k] + length;

  // The ideal train over the chain's stretch: half a sync gap beyond its
  // first and last pulse, where no pulse of another frame can lie, and no
  // closer to the ends than a candidate can be (a pulse cut by the end is
  // none, and is left as it is).
  const double ramp = std::max(3.0, kRebuiltRampUs * spu);
  const double margin = 0.5 * kSyncGapUs * spu;
  fit.first = std::max<int32_t>(m + 1, static_cast<int32_t>(std::floor(starts.front() - margin)));
  fit.last = std::min<int32_t>(n - L - m - 2, static_cast<int32_t>(std::ceil(ends.back() + margin)));
  if (fit.last <= fit.first) return fit;
  fit.pulse_from = static_cast<int32_t>(std::floor(starts.front()));
  fit.pulse_to = static_cast<int32_t>(std::ceil(ends.back()));
  fit.ideal.assign(static_cast<size_t>(fit.last - fit.first + 1), 0.0);
  fit.at_edge.assign(fit.ideal.size(), 0);
  for (size_t k = 0; k < starts.size(); ++k) {
    const auto a = std::max<int32_t>(fit.first, static_cast<int32_t>(std::floor(starts[k] - ramp)));
    const auto b = std::min<int32_t>(fit.last, static_cast<int32_t>(std::ceil(ends[k] + ramp)));
    for (int32_t i = a; i <= b; ++i) {
      const double up = std::clamp((i - starts[k]) / ramp + 0.5, 0.0, 1.0);
      const double down = std::clamp(0.5 - (i - ends[k]) / ramp, 0.0, 1.0);
      double& v = fit.ideal[static_cast<size_t>(i - fit.first)];
      v = std::max(v, std::min(up, down));
      if (std::abs(i - starts[k]) <= skip + 1 || std::abs(i - ends[k]) <= skip + 1)
        fit.at_edge[static_cast<size_t>(i - fit.first)] = 1;
    }
  }
  std::vector<double> inside, outside;
  inside.reserve(fit.ideal.size());
  outside.reserve(fit.ideal.size());
  for (int32_t i = fit.first; i <= fit.last; ++i) {
    const auto k = static_cast<size_t>(i - fit.first);
    if (!fit.at_edge[k]) (fit.ideal[k] > 0.5 ? inside : outside).push_back(u[static_cast<size_t>(i)]);
  }
  if (inside.empty() || outside.empty()) return fit;
  fit.inside = median(std::move(inside));
  fit.outside = median(std::move(outside));
  fit.pulses = static_cast<int32_t>(chain.size());
  fit.starts = std::move(starts);
  fit.ends = std::move(ends);
  fit.found = true;
  return fit;
}

}  // namespace

namespace {

// The ideal train fitted on the stretch's own levels, or where those do not
// hold (a stretch partly silent: the signal's start or end; levels drowned in
// the codec's noise) on the levels the train showed elsewhere (ev's). Its
// pulses and gaps must sit on the levels it was found on.
struct LevelledFit {
  Fit fit;
  double lo = 0.0, hi = 0.0;
};

LevelledFit fit_on_levels(std::span<const int32_t> in, int32_t rate, const TwoLevels& lv, const TrainEvidence& ev,
                          const std::span<const Transition>* passages) {
  LevelledFit r;
  if (ev.channel_count < 1 || ev.pulse_us <= 0.0 || ev.polarity == Polarity::unknown) return r;
  const double tries[2][2] = {{static_cast<double>(lv.low), static_cast<double>(lv.high)},
                              {static_cast<double>(ev.low), static_cast<double>(ev.high)}};
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool drowned = attempt == 0 && (lv.swing() <= 0 || lv.swing() < kDrownedSpread * lv.noise);
    if (drowned || tries[attempt][1] <= tries[attempt][0]) continue;
    r.lo = tries[attempt][0];
    r.hi = tries[attempt][1];
    r.fit = fit_train(in, rate, r.lo, r.hi, ev, passages);
    if (r.fit.found && std::abs(r.fit.inside - 1.0) <= kLevelAgreement && std::abs(r.fit.outside) <= kLevelAgreement)
      return r;
  }
  r.fit.found = false;
  return r;
}

// The ideal train over samples first..last, inside the fit's stretch.
// The levels are whole numbers, and most samples sit on one of them.
void write_ideal(const LevelledFit& f, bool high, int32_t first, int32_t last, std::span<int32_t> out) {
  assert(first >= f.fit.first && last <= f.fit.last);
  const auto idle = static_cast<int32_t>(high ? f.lo : f.hi), pulse = static_cast<int32_t>(high ? f.hi : f.lo);
  for (int32_t i = first; i <= last; ++i) {
    const double v = f.fit.ideal[static_cast<size_t>(i - f.fit.first)];
    out[static_cast<size_t>(i)] = v == 0.0   ? idle
                                  : v == 1.0 ? pulse
                                             : static_cast<int32_t>(std::lround(f.lo + (f.hi - f.lo) * (high ? v : 1.0 - v)));
  }
}

// Where a refined train is written, into first..last (the fit's stretch on
// entry): false where the stretch's passages are not the fit's edges.
// The passages between the chain's first and last edge are its edges one
// for one, in order, each within kRefineReachUs: the ideal train moves
// edges by the codec's noise and never adds, drops or swaps one. Beyond
// them the stretch written ends short of any other passage (a pulse the
// chain did not take, cut by the stretch's end).
bool refined_stretch(const Fit& fit, std::span<const Transition> edges, int32_t rate, bool high, int32_t& first,
                     int32_t& last) {
  const double reach = kRefineReachUs * rate * 1e-6;
  const double ramp = std::max(3.0, kRebuiltRampUs * rate * 1e-6);
  const size_t n = fit.starts.size();
  size_t k = 0;
  for (const Transition& t : edges) {
    if (t.at < fit.starts.front() - reach) {
      first = std::max(first, t.arrive + 1);
      continue;
    }
    if (t.at > fit.ends.back() + reach) {
      last = std::min(last, t.leave - 1);
      break;
    }
    const size_t pulse = k / 2;
    const bool start = k % 2 == 0;
    if (pulse >= n || t.rising != (start == high)) return false;
    if (std::abs(t.at - (start ? fit.starts[pulse] : fit.ends[pulse])) > reach) return false;
    ++k;
  }
  if (k != 2 * n) return false;
  // A pulse whose ramps the stretch's ends cut stays as it is: the stretch
  // written ends in the pause beside it.
  size_t from = 0, to = n;
  // Each step only narrows the stretch: a pulse beyond where an outside
  // passage already ended it must not widen it again past the fit's ends.
  while (from < to && first > std::floor(fit.starts[from] - ramp))
    first = std::max(first, static_cast<int32_t>(std::ceil(fit.ends[from++] + ramp)) + 1);
  while (to > from && last < std::ceil(fit.ends[to - 1] + ramp))
    last = std::min(last, static_cast<int32_t>(std::floor(fit.starts[--to] - ramp)) - 1);
  return from < to && first <= last;
}

}  // namespace

RebuildCounts rebuild_pulse_train(std::span<const int32_t> in, int32_t rate, const TwoLevels& lv,
                                  const TrainEvidence& ev, std::span<int32_t> out, Rebuild how,
                                  std::span<const Transition> edges) {
  assert(in.size() == out.size() && rate > 0);
  RebuildCounts rc;
  // Refining alone, the pulses are the passages': no search for them.
  const LevelledFit f = fit_on_levels(in, rate, lv, ev, how == Rebuild::refine ? &edges : nullptr);
  if (!f.fit.found) return rc;
  const Fit& fit = f.fit;
  rc.pulses = fit.pulses;
  const bool high = ev.polarity == Polarity::high_pulses;

  if (how != Rebuild::refine) {
    // Does anything away from the edges stray further than the noise explains?
    std::vector<double> steps;
    double stray = 0.0;
    // Judged between the chain's first and last pulse only: what lies beyond
    // (silence before a train starts, the read past a signal's end) is no
    // codec's doing.
    for (int32_t i = std::max(fit.first, fit.pulse_from); i <= std::min(fit.last, fit.pulse_to); ++i) {
      const auto k = static_cast<size_t>(i - fit.first);
      if (fit.at_edge[k]) continue;
      stray = std::max(stray, std::abs(fit.u[static_cast<size_t>(i)] - fit.ideal[k]));
      if (i < std::min(fit.last, fit.pulse_to) && !fit.at_edge[k + 1])
        steps.push_back(std::abs(fit.u[static_cast<size_t>(i) + 1] - fit.u[static_cast<size_t>(i)]));
    }
    // A deviation of the steps between samples (1.4826 x their median for
    // Gaussian noise, over sqrt(2) for the two samples' noise in each step).
    const double step_noise = 1.4826 * median(std::move(steps)) / std::sqrt(2.0);
    rc.stray = stray;
    if (stray > kStrayFloor && stray > kStrayNoise * step_noise) {
      rc.rebuilt = true;
      write_ideal(f, high, fit.first, fit.last, out);
      return rc;
    }
    if (how == Rebuild::where_stray) return rc;
  }

  int32_t first = fit.first, last = fit.last;
  if (!refined_stretch(fit, edges, rate, high, first, last)) return rc;
  rc.rebuilt = true;
  write_ideal(f, high, first, last, out);
  return rc;
}

}  // namespace sig
