#include "signal/conditioning.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "signal/baseline.h"
#include "signal/pulse_rebuild.h"
#include "signal/train_evidence.h"
#include "signal/train_shape.h"
#include "signal/transitions.h"
#include "signal/two_levels.h"

namespace sig {

namespace {
ConditioningCounts condition_levels(std::span<const int32_t> in, int32_t rate, std::span<int32_t> out,
                                    const TrainEvidence* known, Coding coding);
}  // namespace

ConditioningCounts condition_pulse_train(std::span<const int32_t> raw, int32_t rate, std::span<int32_t> out,
                                         const TrainEvidence* known, Coding coding) {
  assert(raw.size() == out.size() && rate > 0);
  // A baseline that droops or hums under the train is made flat first, and
  // what follows sees two levels again (and, on a restored stretch, mends a
  // lossy copy's noise as anywhere else). A codec starved of bits makes the
  // levels wander too; there the stretch as it is, conditioned, is kept
  // wherever it shows the train whole.
  thread_local std::vector<int32_t> restored;
  restored.resize(raw.size());
  if (!restore_baseline(raw, rate, restored, known).restored) return condition_levels(raw, rate, out, known, coding);
  ConditioningCounts c = condition_levels(restored, rate, out, known, coding);
  c.train = true;
  c.baseline = true;
  c.changed = 0;
  for (size_t i = 0; i < out.size(); ++i) c.changed += out[i] != raw[i];
  return c;
}

namespace {

// How far a codec's noise may take the samples before they are pulled back:
// overshoot beyond `top` and `bottom`, excursions toward the other level.
struct Reach {
  int32_t top = 0, bottom = 0;
  double up = 0.0, down = 0.0;  // of the swing, from the low level: an excursion from low reaching `up` is far
  double noise = 0.0;           // of the swing: what the noise around a level explains on a single sample

  bool far(const Excursion& e) const {
    const bool single = e.first == e.last;
    const double u = single ? std::max(up, noise) : up;
    const double d = single ? std::min(down, 1.0 - noise) : down;
    return e.from_low ? e.reach >= u : e.reach <= d;
  }
};

Reach reach_of(const TwoLevels& lv) {
  Reach r;
  const double swing = lv.swing();
  const double margin = std::max(kOvershootFraction * swing, kOvershootNoise * lv.noise);
  r.top = static_cast<int32_t>(std::floor(lv.high + margin));
  r.bottom = static_cast<int32_t>(std::ceil(lv.low - margin));
  // Where the codec's noise is strong the margin is wide, and overshoot
  // inside it still drags the decoder's threshold (the midpoint of the
  // extremes) toward one level: an excursion is far once it comes within
  // kThresholdMargin of that threshold, even short of kReachFraction.
  const double threshold = lv.fraction(0.5 * (static_cast<double>(std::max(lv.min, r.bottom)) + std::min(lv.max, r.top)));
  r.up = std::clamp(threshold - kThresholdMargin, 0.0, kReachFraction);
  r.down = std::clamp(threshold + kThresholdMargin, 1.0 - kReachFraction, 1.0);
  // Strong white noise reaches that far on a single sample now and then; a
  // codec's bump, band-limited, spans more. A single sample is far only
  // beyond what the noise around its level explains.
  r.noise = swing > 0 ? kExcursionNoise * lv.noise / swing : 0.0;
  return r;
}

// Far excursions and clusters of passages pulled to one side: no further
// toward the other level than the band's edge, nor than kThresholdMargin
// short of the decoder's threshold.
void pull_to_levels(const TwoLevels& lv, const Reach& r, const Passages& p, const std::vector<Cluster>& clusters,
                    std::span<int32_t> out, ConditioningCounts& counts) {
  const double swing = lv.swing();
  const auto band = static_cast<int32_t>(kBandFraction * swing);
  const int32_t low_edge = std::min(lv.low + band, static_cast<int32_t>(std::floor(lv.low + r.up * swing)));
  const int32_t high_edge = std::max(lv.high - band, static_cast<int32_t>(std::ceil(lv.low + r.down * swing)));
  auto to_low = [&](int32_t i) { out[i] = std::min(out[i], low_edge); };
  auto to_high = [&](int32_t i) { out[i] = std::max(out[i], high_edge); };

  for (const Excursion& e : p.excursions) {
    if (!r.far(e)) continue;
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
}

// The pulls stay inside [lv.min, lv.max], so there is nothing to clamp where
// the extremes lie inside the margin (most pieces).
void clamp_overshoot(const TwoLevels& lv, const Reach& r, std::span<int32_t> out, ConditioningCounts& counts) {
  if (lv.max <= r.top && lv.min >= r.bottom) return;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] > r.top || out[i] < r.bottom) {
      out[i] = std::clamp(out[i], r.bottom, r.top);
      ++counts.clamped;
    }
  }
}

ConditioningCounts condition_levels(std::span<const int32_t> in, int32_t rate, std::span<int32_t> out,
                                    const TrainEvidence* known, Coding coding) {
  std::copy(in.begin(), in.end(), out.begin());
  ConditioningCounts counts;
  const TwoLevels lv = measure_two_levels(in);
  const bool shape_known = known && known->found;
  // Where no frame shows through the passages (or the levels drown in the
  // codec's noise), only a rebuild on the known shape can find the train.
  auto rebuild_only = [&] {
    if (shape_known) {
      counts.rebuilt = rebuild_pulse_train(in, rate, lv, *known, out).rebuilt;
      counts.train = counts.rebuilt;
      for (size_t i = 0; i < out.size(); ++i) counts.changed += out[i] != in[i];
    }
    return counts;
  };
  if (!lv.distinct()) return rebuild_only();
  const Passages p = find_passages(in, lv);
  const std::vector<Cluster> clusters = find_clusters(in, lv, p.transitions, rate);
  // A rebuild is for stretches a codec made ambiguous: passages in clusters,
  // or excursions far toward the other level. Where every passage is clear,
  // the signal says itself where its pulses are, even where it breaks the
  // train's rules (a glitch the transmitter sent), and is not rebuilt.
  // A codec's overshoot beside frames of the wrong count is as good a sign:
  // a lossless recording has no overshoot, and keeps its glitches.
  const Reach reach = reach_of(lv);
  const std::vector<Transition> real = real_transitions(p.transitions, clusters);
  const TrainEvidence ev = train_evidence(lv, real, rate);
  const TrainEvidence& shape = shape_known ? *known : ev;
  const bool odd_frames = ev.other_frames > 0 || (ev.frames > 0 && ev.channel_count != shape.channel_count);
  const bool overshoot = lv.max > reach.top || lv.min < reach.bottom;
  const bool ambiguous = !clusters.empty() ||
                         std::any_of(p.excursions.begin(), p.excursions.end(),
                                     [&reach](const Excursion& e) { return reach.far(e); }) ||
                         (overshoot && odd_frames);
  if (ev.frames + ev.other_frames < 1) {
    if (ambiguous) return rebuild_only();
    return counts;  // not a train: leave it be
  }
  counts.train = true;
  pull_to_levels(lv, reach, p, clusters, out, counts);
  clamp_overshoot(lv, reach, out, counts);

  // A stretch the codec made ambiguous is rebuilt from the raw samples
  // wherever it strays from the ideal train (pulse_rebuild.h): even where
  // the steps above already mend the count, the rebuild's widths (both edges
  // of each pulse, the median of three frames) are the closer ones. A lossy
  // copy's other stretches still carry the codec's noise on every edge: the
  // same ideal train is written there where it keeps every passage.
  const bool refine = coding == Coding::lossy && rate >= kRefineMinRate;
  if (ambiguous || refine) {
    const Rebuild how = !ambiguous ? Rebuild::refine : refine ? Rebuild::where_stray_else_refine : Rebuild::where_stray;
    counts.rebuilt = rebuild_pulse_train(in, rate, lv, shape, out, how, real).rebuilt;
  }
  // out is still the copy of in unless one of the steps above wrote to it.
  if (counts.excursions > 0 || counts.ringing > 0 || counts.clamped > 0 || counts.rebuilt)
    for (size_t i = 0; i < out.size(); ++i) counts.changed += out[i] != in[i];
  return counts;
}

}  // namespace

}  // namespace sig
