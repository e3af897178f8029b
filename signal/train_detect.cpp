#include "signal/train_detect.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "base/median.h"
#include "signal/train_evidence.h"
#include "signal/train_shape.h"

namespace sig {

namespace {

}  // namespace

const char* polarity_name(Polarity p) {
  switch (p) {
    case Polarity::high_pulses:
      return "high";
    case Polarity::low_pulses:
      return "low";
    default:
      return "unknown";
  }
}

TrainEvidence find_pulse_train(std::span<const int32_t> samples, int32_t rate) {
  assert(rate > 0);
  const TwoLevels lv = measure_two_levels(samples);
  // find_passages requires distinct levels, so a flat or too noisy line stops here with only its
  // levels and extremes filled in.
  if (!lv.distinct()) return train_evidence(lv, {}, rate);
  const Passages p = find_passages(samples, lv);
  return train_evidence(lv, real_transitions(p.transitions, find_clusters(samples, lv, p.transitions, rate)), rate);
}

TrainEvidence train_evidence(const TwoLevels& lv, const std::vector<Transition>& t, int32_t rate) {
  TrainEvidence ev;
  ev.low = lv.low;
  ev.high = lv.high;
  ev.min = lv.min;
  ev.max = lv.max;
  if (!lv.distinct() || t.size() < 4) return ev;

  const double us = 1e6 / rate;
  // The idle level holds the sync gaps, so its longest stretch is the longer one.
  double longest_high = 0.0, longest_low = 0.0;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    const double d = (t[i + 1].at - t[i].at) * us;
    (t[i].rising ? longest_high : longest_low) = std::max(t[i].rising ? longest_high : longest_low, d);
  }
  const bool high_pulses = longest_low > longest_high;
  std::vector<double> starts, pulses;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].rising != high_pulses) continue;
    starts.push_back(t[i].at * us);
    if (i + 1 < t.size()) pulses.push_back((t[i + 1].at - t[i].at) * us);
  }

  // Complete frames: a run of spacings within the channel range, with a sync
  // gap before its first pulse and after its last.
  std::array<int32_t, kMaxTrainChannels + 1> count_of{};
  struct Frame {
    double start;
    int32_t channels;
    size_t first, last;  // indices of its first and last pulse
  };
  std::vector<Frame> frames;
  size_t i = 1;
  while (i < starts.size()) {
    if (starts[i] - starts[i - 1] <= kSyncGapUs) {
      ++i;
      continue;
    }
    // starts[i] follows a sync gap.
    size_t k = i;
    while (k + 1 < starts.size()) {
      const double s = starts[k + 1] - starts[k];
      if (s < kMinSpacingUs || s > kMaxSpacingUs) break;
      ++k;
    }
    const bool closed = k + 1 < starts.size() && starts[k + 1] - starts[k] > kSyncGapUs;
    const auto channels = static_cast<int32_t>(k - i);
    if (closed && channels >= 1 && channels <= kMaxTrainChannels) {
      frames.push_back({starts[i], channels, i, k});
      ++count_of[static_cast<size_t>(channels)];
    }
    i = k + 1;
  }
  const auto best = std::max_element(count_of.begin(), count_of.end());
  ev.channel_count = static_cast<int32_t>(best - count_of.begin());
  ev.frames = *best;
  ev.other_frames = static_cast<int32_t>(frames.size()) - *best;
  ev.polarity = high_pulses ? Polarity::high_pulses : Polarity::low_pulses;
  ev.found = *best >= 2;
  ev.pulse_us = base::median(pulses);
  std::vector<double> periods;
  for (size_t f = 1; f < frames.size(); ++f) {
    // Consecutive frames only: a frame lost between two would double the period.
    if (frames[f].first == frames[f - 1].last + 1 && frames[f].channels == ev.channel_count &&
        frames[f - 1].channels == ev.channel_count)
      periods.push_back(frames[f].start - frames[f - 1].start);
  }
  ev.frame_period_us = base::median(periods);
  return ev;
}

}  // namespace sig
