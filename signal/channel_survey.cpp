/*
 * Surveys one channel by sampling windows across the clip, then ranks the channels surveyed. Each
 * window is read, given a flat baseline in place, and searched for a train; the same samples then
 * go to the decoder. The windows' findings are merged into one ChannelReport, whose decoded share
 * and swing choose_train compares.
 */
#include "signal/channel_survey.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

#include "signal/baseline.h"
#include "signal/frame_outcomes.h"
#include "base/median.h"
#include "signal/train_shape.h"

namespace sig {

namespace {

int64_t window_samples(const SurveyPlan& plan) {
  return std::max<int64_t>(1, std::llround(plan.window_ms * 1e-3 * plan.rate));
}

}  // namespace

// With 12 windows and a room of 2400 samples, window 0 starts at 100 and window 11 at 2300, so the
// last one still ends inside the clip.
int64_t survey_window_start(const SurveyPlan& plan, int32_t k) {
  const int64_t len = window_samples(plan);
  const int64_t room = plan.total_samples - len;
  if (room <= 0 || plan.windows <= 1) return 0;
  // Centred in k-th of `windows` equal parts, so the ends are looked at too.
  return room * (2 * static_cast<int64_t>(k) + 1) / (2 * static_cast<int64_t>(plan.windows));
}

ChannelReport survey_channel(const SampleReader& read, const SurveyPlan& plan, int32_t stream, int32_t channel) {
  assert(plan.rate > 0);
  ChannelReport report;
  report.stream = stream;
  report.channel = channel;
  const int64_t len = std::min(window_samples(plan), std::max<int64_t>(plan.total_samples, 0));
  if (len <= 0) return report;
  // A clip no longer than one window would give the same samples for every k, so it is read once.
  const int32_t windows = plan.total_samples > len ? std::max(plan.windows, 1) : 1;
  std::vector<int32_t> samples(static_cast<size_t>(len));
  std::vector<TrainEvidence> found;
  std::vector<FrameDecode> decodes;
  telemetry::ChannelTable table = telemetry::initial_channel_table();
  for (int32_t k = 0; k < windows; ++k) {
    read(survey_window_start(plan, k), samples);
    ++report.windows;
    // As the conditioning will read it: over a flat baseline.
    restore_baseline(samples, plan.rate, samples);
    TrainEvidence ev = find_pulse_train(samples, plan.rate);
    if (ev.found) found.push_back(ev);
    // The table outlives the loop's passes, so its result is taken here, before the next window is
    // decoded into it.
    decode_window(samples, plan.rate, &table);
    decodes.push_back(frame_decode(table));
  }
  report.windows_with_train = static_cast<int32_t>(found.size());
  if (found.empty()) return report;

  std::array<int32_t, kMaxTrainChannels + 1> votes{};
  // Windows vote with their frames: one window of 7 frames at 8 channels outvotes two of 3 frames
  // at 6. On a tie max_element returns the first, the lower count.
  for (const TrainEvidence& ev : found) votes[static_cast<size_t>(ev.channel_count)] += ev.frames;
  const auto count = static_cast<int32_t>(std::max_element(votes.begin(), votes.end()) - votes.begin());
  std::vector<double> periods, pulses;
  const TrainEvidence* widest = nullptr;
  TrainEvidence train;
  for (const TrainEvidence& ev : found) {
    if (ev.channel_count != count) continue;
    if (ev.frame_period_us > 0.0) periods.push_back(ev.frame_period_us);
    pulses.push_back(ev.pulse_us);
    train.frames += ev.frames;
    train.other_frames += ev.other_frames;
    if (!widest || ev.high - ev.low > widest->high - widest->low) widest = &ev;
  }
  // Windows that lost the vote count wholly as other frames, even those regular in themselves.
  for (const TrainEvidence& ev : found)
    if (ev.channel_count != count) train.other_frames += ev.frames + ev.other_frames;
  train.found = true;
  train.channel_count = count;
  train.frame_period_us = base::median(periods);
  train.pulse_us = base::median(pulses);
  train.polarity = widest->polarity;
  train.low = widest->low;
  train.high = widest->high;
  train.min = widest->min;
  train.max = widest->max;
  report.train = train;
  // Decodes can be judged only now that the count is settled; windows where no train was found are
  // included.
  report.windows_decoded = static_cast<int32_t>(std::count_if(
      decodes.begin(), decodes.end(), [count](const FrameDecode& d) { return decoded_frame(d, count); }));
  return report;
}

const ChannelReport* choose_train(const std::vector<ChannelReport>& reports) {
  const ChannelReport* best = nullptr;
  for (const ChannelReport& r : reports) {
    if (!r.has_train()) continue;
    // Swing matters only between equal shares: 9 of 12 windows decoded beats 6 of 12, however wide
    // the latter's swing.
    if (!best || r.decoded_share() > best->decoded_share() ||
        (r.decoded_share() == best->decoded_share() && r.swing() > best->swing()))
      best = &r;
  }
  return best;
}

}  // namespace sig
