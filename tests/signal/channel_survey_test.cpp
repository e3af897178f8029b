/*
 * Tests the search for a pulse train among audio channels. Generated samples go through a reader
 * into survey_channel, which examines windows spread over the clip and gives one report a channel;
 * choose_train then compares the reports and returns the best, or null when none qualifies.
 * Hand-made reports test the ranking apart from the signal work, and the window positions are
 * checked on their own.
 */
#include "signal/channel_survey.h"

#include <gtest/gtest.h>

#include "tests/signal/train_samples.h"

namespace {

TEST(ChannelSurvey, FindsTheTrainWhereverItIsAndOnlyThere) {
  signal_test::TrainSamples p;
  p.train.channels = 6;
  p.rate = 44100;
  const int64_t total = 3 * p.rate;
  const auto train = signal_test::make_samples(p, 0, total);
  std::vector<int32_t> quiet(static_cast<size_t>(total), 0);
  // Repeatable noise from -1000 to 1000: sample 1 is 7919 % 2001 - 1000 = 916. The channel is far
  // from silent, so it must be turned down for lacking a train, not for lacking level.
  for (size_t i = 0; i < quiet.size(); ++i) quiet[i] = static_cast<int32_t>((i * 7919) % 2001) - 1000;

  const sig::SurveyPlan plan{total, p.rate};
  std::vector<sig::ChannelReport> reports = {sig::survey_channel(signal_test::reader_of(quiet), plan, 0, 1),
                                             sig::survey_channel(signal_test::reader_of(train), plan, 0, 2)};
  EXPECT_FALSE(reports[0].has_train());
  // A channel without a train is still examined in every window; the survey does not give up
  // early.
  EXPECT_EQ(reports[0].windows, plan.windows);
  const sig::ChannelReport* found = sig::choose_train(reports);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->channel, 2);
  EXPECT_EQ(found->windows_with_train, plan.windows);
  EXPECT_EQ(found->train.channel_count, 6);
  EXPECT_EQ(found->train.polarity, sig::Polarity::high_pulses);
  EXPECT_NEAR(found->peak_to_peak(), 0.5 * 32767, 2);
  EXPECT_NEAR(found->train.frame_period_us, synth::PulseTrain(p.train).period_us(), 30);
}

// The channel is chosen by its evidence, not its place: a train of a few
// steps of noise is none, and of two trains the one that decodes on more
// windows wins, then the wider swing.
TEST(ChannelSurvey, ChoosesByEvidenceNotPlace) {
  signal_test::TrainSamples p;
  const int64_t total = 2 * p.rate;
  const sig::SurveyPlan plan{total, p.rate};
  signal_test::TrainSamples faint = p;
  faint.train.level = 3.0 / 32767;  // three steps peak to peak: -86 dBFS
  const auto faint_train = signal_test::make_samples(faint, 0, total);
  const auto train = signal_test::make_samples(p, 0, total);
  const sig::ChannelReport near_silent = sig::survey_channel(signal_test::reader_of(faint_train), plan, 0, 1);
  EXPECT_FALSE(near_silent.has_train());
  const std::vector<sig::ChannelReport> reports = {near_silent,
                                                   sig::survey_channel(signal_test::reader_of(train), plan, 0, 2)};
  ASSERT_NE(sig::choose_train(reports), nullptr);
  EXPECT_EQ(sig::choose_train(reports)->channel, 2);

  // Every report shows the train in all 12 windows, so only the decoded count and the swing can
  // decide. A swing of 16000 becomes -8000 to 8000.
  auto report = [](int32_t channel, int32_t decoded, int32_t swing) {
    sig::ChannelReport r;
    r.channel = channel;
    r.windows = 12;
    r.windows_with_train = 12;
    r.windows_decoded = decoded;
    r.train.found = true;
    r.train.low = -swing / 2;
    r.train.high = swing / 2;
    return r;
  };
  // Decoding on 12 windows beats 6 despite a quarter of the swing. With equal counts the wider
  // swing wins, and on a full tie the earlier report does.
  EXPECT_EQ(sig::choose_train({report(1, 6, 16000), report(2, 12, 4000)})->channel, 2);
  EXPECT_EQ(sig::choose_train({report(1, 12, 4000), report(2, 12, 16000)})->channel, 2);
  EXPECT_EQ(sig::choose_train({report(1, 12, 16000), report(2, 12, 16000)})->channel, 1);
  EXPECT_EQ(sig::choose_train({report(1, 0, 16000)}), nullptr);  // shows the shape, never decodes
}

TEST(ChannelSurvey, WindowsSpanTheClip) {
  // Ten windows of 100 ms, 4800 samples each at 48000 Hz. The last must start before 475200, so
  // that it fits in the clip, yet after 400000, so that the end is looked at too.
  const sig::SurveyPlan plan{480000, 48000, 10, 100.0};
  EXPECT_GT(sig::survey_window_start(plan, 0), 0);
  EXPECT_LT(sig::survey_window_start(plan, 9), 480000 - 4800);
  EXPECT_GT(sig::survey_window_start(plan, 9), 400000);
  // 1000 samples are fewer than one window of 4800, so the start must be 0, not a negative
  // position.
  const sig::SurveyPlan tiny{1000, 48000, 10, 100.0};
  EXPECT_EQ(sig::survey_window_start(tiny, 5), 0);
}

}  // namespace
