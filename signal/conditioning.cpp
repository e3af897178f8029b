#include "signal/conditioning.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "signal/train_evidence.h"
#include "signal/train_shape.h"
#include "signal/transitions.h"
#include "signal/two_levels.h"

namespace sig {

ConditioningCounts condition_pulse_train(std::span<const int32_t> in, int32_t rate, std::span<int32_t> out) {
  assert(in.size() == out.size() && rate > 0);
  std::copy(in.begin(), in.end(), out.begin());
  ConditioningCounts counts;
  const TwoLevels lv = measure_two_levels(in);
  if (!lv.distinct()) return counts;
  const Passages p = find_passages(in, lv);
  const std::vector<Cluster> clusters = find_clusters(in, lv, p.transitions, rate);
  const TrainEvidence ev = train_evidence(lv, real_transitions(p.transitions, clusters), rate);
  if (ev.frames + ev.other_frames < 1) return counts;  // not a train: leave it be
  counts.train = true;

  const double swing = lv.swing();
  const auto band = static_cast<int32_t>(kBandFraction * swing);
  const int32_t low_edge = lv.low + band, high_edge = lv.high - band;
  // Pull a sample to one side: no further toward the other level than the band's edge.
  auto to_low = [&](int32_t i) { out[i] = std::min(out[i], low_edge); };
  auto to_high = [&](int32_t i) { out[i] = std::max(out[i], high_edge); };

  for (const Excursion& e : p.excursions) {
    const bool far = e.from_low ? e.reach >= kReachFraction : e.reach <= 1.0 - kReachFraction;
    if (!far) continue;
    ++counts.excursions;
    for (int32_t i = e.first; i <= e.last; ++i) e.from_low ? to_low(i) : to_high(i);
  }

  for (const Cluster& c : clusters) {
    ++counts.ringing;
    const Transition& first = p.transitions[c.first];
    const Transition& last = p.transitions[c.last];
    const bool starts_low = first.rising;
    if (c.kept < 0) {
      for (int32_t i = first.leave + 1; i < last.arrive; ++i) starts_low ? to_low(i) : to_high(i);
      continue;
    }
    const Transition& kept = p.transitions[c.kept];
    for (int32_t i = first.leave + 1; i <= kept.leave; ++i) starts_low ? to_low(i) : to_high(i);
    for (int32_t i = kept.arrive; i < last.arrive; ++i) starts_low ? to_high(i) : to_low(i);
  }

  const double margin = std::max(kOvershootFraction * swing, kOvershootNoise * lv.noise);
  const auto top = static_cast<int32_t>(std::floor(lv.high + margin));
  const auto bottom = static_cast<int32_t>(std::ceil(lv.low - margin));
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] > top || out[i] < bottom) {
      out[i] = std::clamp(out[i], bottom, top);
      ++counts.clamped;
    }
    if (out[i] != in[i]) ++counts.changed;
  }
  return counts;
}

}  // namespace sig
