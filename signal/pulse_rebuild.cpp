#include "signal/pulse_rebuild.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

namespace sig {

namespace {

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

// Whether `stray` lies beyond kStrayNoise deviations of the steps between
// samples, the deviation 1.4826 x their median (Gaussian noise) over sqrt(2)
// (each step holds two samples' noise). The bound grows with the step, so
// the median (the upper middle step) lies under it exactly when more than
// half the steps do: a count, with no ordering of the steps.
bool beyond_step_noise(double stray, const std::vector<double>& steps) {
  auto bound = [](double step) { return kStrayNoise * (1.4826 * step / std::sqrt(2.0)); };
  if (steps.empty()) return stray > bound(0.0);
  size_t under = 0;
  for (const double step : steps) under += stray > bound(step);
  return under > steps.size() / 2;
}

}  // namespace

RebuildCounts rebuild_pulse_train(std::span<const int32_t> in, int32_t rate, const TwoLevels& lv,
                                  const TrainEvidence& ev, std::span<int32_t> out, Rebuild how,
                                  std::span<const Transition> edges) {
  assert(in.size() == out.size() && rate > 0);
  RebuildCounts rc;
  // Refining alone, the pulses are the passages': no search for them.
  const Fit fit = fit_on_levels(in, rate, lv, ev, how == Rebuild::refine ? &edges : nullptr);
  if (!fit.found) return rc;
  rc.pulses = fit.pulses;
  const bool high = ev.polarity == Polarity::high_pulses;

  if (how != Rebuild::refine) {
    // Does anything away from the edges stray further than the noise explains?
    thread_local std::vector<double> steps;
    steps.clear();
    double stray = 0.0;
    // Judged between the chain's first and last pulse only: what lies beyond
    // (silence before a train starts, the read past a signal's end) is no
    // codec's doing.
    for (int32_t i = std::max(fit.first, fit.pulse_from); i <= std::min(fit.last, fit.pulse_to); ++i) {
      const auto k = static_cast<size_t>(i - fit.first);
      if (fit.at_edge[k]) continue;
      stray = std::max(stray, std::abs(fit.unit.u[static_cast<size_t>(i)] - fit.ideal[k]));
      if (i < std::min(fit.last, fit.pulse_to) && !fit.at_edge[k + 1])
        steps.push_back(std::abs(fit.unit.u[static_cast<size_t>(i) + 1] - fit.unit.u[static_cast<size_t>(i)]));
    }
    rc.stray = stray;
    if (stray > kStrayFloor && beyond_step_noise(stray, steps)) {
      rc.rebuilt = true;
      write_ideal(fit, high, fit.first, fit.last, out);
      return rc;
    }
    if (how == Rebuild::where_stray) return rc;
  }

  int32_t first = fit.first, last = fit.last;
  if (!refined_stretch(fit, edges, rate, high, first, last)) return rc;
  rc.rebuilt = true;
  write_ideal(fit, high, first, last, out);
  return rc;
}

}  // namespace sig
