#include "signal/ideal_train.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "signal/chain_repair.h"
#include "base/median.h"
#include "signal/sample_order.h"
#include "signal/train_shape.h"

namespace sig {

namespace {

// The samples on the train's scale: 0 at the idle level, 1 inside a marker pulse.
UnitStretch unit_stretch(std::span<const int32_t> in, double lo, double hi, bool high) {
  const size_t n = in.size();
  UnitStretch s;
  s.u.resize(n);
  s.sum.resize(n + 1);
  double* const u = s.u.data();
  const double scale = 1.0 / (hi - lo);
  if (high)
    for (size_t i = 0; i < n; ++i) u[i] = (in[i] - lo) * scale;
  else
    for (size_t i = 0; i < n; ++i) u[i] = 1.0 - (in[i] - lo) * scale;
  double* const sum = s.sum.data();
  double run = 0.0;
  sum[0] = run;
  for (size_t i = 0; i < n; ++i) sum[i + 1] = run += u[i];
  return s;
}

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

// Each pulse's edges, where the samples cross the midpoint of the levels
// just before and after them (the codec's wander is slow beside an edge),
// and each edge's step.
struct PulseEdges {
  std::vector<double> starts, ends, rise_steps, fall_steps;
};

PulseEdges pulse_edges(const UnitStretch& s, const std::vector<Candidate>& cands, const PulseChain& chain,
                       const PulseScale& scale) {
  const int32_t context = scale.context, skip = scale.skip;
  PulseEdges e;
  for (const ChainLink& link : chain) {
    const int32_t i = cands[static_cast<size_t>(link.candidate)].at, end = i + scale.pulse;
    const double before = s.mean(i - skip - context, i - skip), after = s.mean(i + skip, i + skip + context);
    const double inside = s.mean(end - skip - context, end - skip), beyond = s.mean(end + skip, end + skip + context);
    e.starts.push_back(crossing_near(s.u, i - skip - 1, i + skip + 1, 0.5 * (before + after), true, i - 0.5));
    e.ends.push_back(crossing_near(s.u, end - skip - 1, end + skip + 1, 0.5 * (inside + beyond), false, end - 0.5));
    e.rise_steps.push_back(after - before);
    e.fall_steps.push_back(inside - beyond);
  }
  return e;
}

// Every pulse has the same length, so both its edges tell its start: where
// they agree their mean is the better for it, where they do not (a bump of
// the codec's at one of them) the edge with the taller step is believed.
// Returns that length.
double agree_on_starts(PulseEdges& e, double samples_per_us) {
  std::vector<double> lengths(e.starts.size());
  for (size_t k = 0; k < e.starts.size(); ++k) lengths[k] = e.ends[k] - e.starts[k];
  const double length = base::median(lengths);
  for (size_t k = 0; k < e.starts.size(); ++k) {
    const double from_end = e.ends[k] - length;
    if (std::abs(e.starts[k] - from_end) <= kEdgeAgreement * samples_per_us)
      e.starts[k] = 0.5 * (e.starts[k] + from_end);
    else if (e.fall_steps[k] > e.rise_steps[k])
      e.starts[k] = from_end;
  }
  return length;
}

// The ideal train over the chain's stretch: half a sync gap beyond its first
// and last pulse, where no pulse of another frame can lie, and no closer to
// the ends than a candidate can be (a pulse cut by the end is none, and is
// left as it is). False where no stretch is left.
bool draw_ideal(Fit& fit, const PulseScale& scale) {
  const int32_t n = fit.unit.size();
  const double ramp = std::max(3.0, kRebuiltRampUs * scale.samples_per_us);
  const double margin = 0.5 * kSyncGapUs * scale.samples_per_us;
  const std::vector<double>& starts = fit.starts;
  const std::vector<double>& ends = fit.ends;
  fit.first = std::max<int32_t>(scale.context + 1, static_cast<int32_t>(std::floor(starts.front() - margin)));
  fit.last = std::min<int32_t>(n - scale.pulse - scale.context - 2, static_cast<int32_t>(std::ceil(ends.back() + margin)));
  if (fit.last <= fit.first) return false;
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
      if (std::abs(i - starts[k]) <= scale.skip + 1 || std::abs(i - ends[k]) <= scale.skip + 1)
        fit.at_edge[static_cast<size_t>(i - fit.first)] = 1;
    }
  }
  return true;
}

// The median on the train's scale of these samples: the sample the median
// of their unit values would pick (the upper middle one), mapped as
// unit_stretch maps it. The map is monotonic, so the integers are ranked
// instead, by counting.
double unit_median(std::span<const int32_t> samples, double lo, double hi, bool high) {
  thread_local SampleOrder order;
  order.assign(samples);
  const size_t n = samples.size();
  // Pulses low: the unit value falls as the sample rises.
  const int32_t v = order.value(high ? n / 2 : n - 1 - n / 2);
  const double f = (v - lo) * (1.0 / (hi - lo));
  return high ? f : 1.0 - f;
}

// The median of the samples inside the ideal train's pulses and between
// them, away from the edges. False where either holds none.
bool measure_levels(Fit& fit, std::span<const int32_t> in, bool high) {
  thread_local std::vector<int32_t> inside, outside;
  const auto m = static_cast<size_t>(fit.last - fit.first + 1);
  if (inside.size() < m) {
    inside.resize(m);
    outside.resize(m);
  }
  // Each sample is written to both and counted in one: no branch to mispredict.
  size_t n_inside = 0, n_outside = 0;
  const int32_t* const from = in.data() + fit.first;
  for (size_t k = 0; k < m; ++k) {
    const bool away = !fit.at_edge[k], pulse = fit.ideal[k] > 0.5;
    inside[n_inside] = outside[n_outside] = from[k];
    n_inside += away && pulse;
    n_outside += away && !pulse;
  }
  if (n_inside == 0 || n_outside == 0) return false;
  fit.inside = unit_median(std::span(inside).first(n_inside), fit.lo, fit.hi, high);
  fit.outside = unit_median(std::span(outside).first(n_outside), fit.lo, fit.hi, high);
  return true;
}

Fit fit_train(std::span<const int32_t> in, int32_t rate, double lo, double hi, const TrainEvidence& ev,
              const std::span<const Transition>* passages) {
  Fit fit;
  fit.lo = lo;
  fit.hi = hi;
  const auto n = static_cast<int32_t>(in.size());
  const double spu = rate * 1e-6;
  const PulseScale scale{std::max<int32_t>(2, static_cast<int32_t>(std::lround(ev.pulse_us * spu))),
                         std::max<int32_t>(1, static_cast<int32_t>(std::lround(kContextUs * spu))),
                         std::max<int32_t>(1, static_cast<int32_t>(std::lround(kEdgeSkipUs * spu))), spu};
  if (n < 4 * (scale.pulse + 2 * scale.context)) return fit;
  const bool high = ev.polarity == Polarity::high_pulses;
  const int32_t per_frame = ev.channel_count + 1;

  fit.unit = unit_stretch(in, lo, hi, high);
  std::vector<Candidate> cands;
  PulseChain chain;
  if (passages)
    chain_of_passages(*passages, high, per_frame, spu, cands, chain);
  else
    chain_by_structure(fit.unit, scale, per_frame, cands, chain);
  if (chain.empty()) return fit;

  PulseEdges edges = pulse_edges(fit.unit, cands, chain, scale);
  const double length = agree_on_starts(edges, spu);
  median_of_neighbours(chain, edges.starts, per_frame);
  fit.starts = std::move(edges.starts);
  fit.ends.resize(fit.starts.size());
  for (size_t k = 0; k < fit.starts.size(); ++k) fit.ends[k] = fit.starts[k] + length;
  if (!draw_ideal(fit, scale) || !measure_levels(fit, in, high)) {
    fit.starts.clear();
    fit.ends.clear();
    return fit;
  }
  fit.pulses = static_cast<int32_t>(chain.size());
  fit.found = true;
  return fit;
}

}  // namespace

Fit fit_on_levels(std::span<const int32_t> in, int32_t rate, const TwoLevels& lv, const TrainEvidence& ev,
                  const std::span<const Transition>* passages) {
  Fit fit;
  if (ev.channel_count < 1 || ev.pulse_us <= 0.0 || ev.polarity == Polarity::unknown) return fit;
  const double tries[2][2] = {{static_cast<double>(lv.low), static_cast<double>(lv.high)},
                              {static_cast<double>(ev.low), static_cast<double>(ev.high)}};
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool drowned = attempt == 0 && (lv.swing() <= 0 || lv.swing() < kDrownedSpread * lv.noise);
    if (drowned || tries[attempt][1] <= tries[attempt][0]) continue;
    fit = fit_train(in, rate, tries[attempt][0], tries[attempt][1], ev, passages);
    if (fit.found && std::abs(fit.inside - 1.0) <= kLevelAgreement && std::abs(fit.outside) <= kLevelAgreement)
      return fit;
  }
  fit.found = false;
  return fit;
}

void write_ideal(const Fit& fit, bool high, int32_t first, int32_t last, std::span<int32_t> out) {
  assert(first >= fit.first && last <= fit.last);
  // The levels are whole numbers, and most samples sit on one of them.
  const auto idle = static_cast<int32_t>(high ? fit.lo : fit.hi), pulse = static_cast<int32_t>(high ? fit.hi : fit.lo);
  for (int32_t i = first; i <= last; ++i) {
    const double v = fit.ideal[static_cast<size_t>(i - fit.first)];
    out[static_cast<size_t>(i)] =
        v == 0.0   ? idle
        : v == 1.0 ? pulse
                   : static_cast<int32_t>(std::lround(fit.lo + (fit.hi - fit.lo) * (high ? v : 1.0 - v)));
  }
}

}  // namespace sig
