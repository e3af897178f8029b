/*
 * Surveys made-up sample arrays for a pulse train and checks the report, then checks where the
 * survey's windows start. The first test sets a channel of noise beside one with a train, so both
 * a miss and a find are covered.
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
  // Repeatable noise from -1000 to 1000: sample 1 is 7919 % 2001 - 1000 = 916. The cast comes
  // before the subtraction because size_t cannot go negative.
  for (size_t i = 0; i < quiet.size(); ++i) quiet[i] = static_cast<int32_t>((i * 7919) % 2001) - 1000;

  const sig::SurveyPlan plan{total, p.rate};
  std::vector<sig::ChannelReport> reports = {sig::survey_channel(signal_test::reader_of(quiet), plan, 0, 1),
                                             sig::survey_channel(signal_test::reader_of(train), plan, 0, 2)};
  EXPECT_FALSE(reports[0].has_train());
  EXPECT_EQ(reports[0].windows, plan.windows);
  const sig::ChannelReport* found = sig::first_train(reports);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->channel, 2);
  EXPECT_EQ(found->windows_with_train, plan.windows);
  EXPECT_EQ(found->train.channel_count, 6);
  EXPECT_EQ(found->train.polarity, sig::Polarity::high_pulses);
  EXPECT_NEAR(found->peak_to_peak(), 0.5 * 32767, 2);
  EXPECT_NEAR(found->train.frame_period_us, synth::PulseTrain(p.train).period_us(), 30);
}

TEST(ChannelSurvey, WindowsSpanTheClip) {
  const sig::SurveyPlan plan{480000, 48000, 10, 100.0};
  EXPECT_GT(sig::survey_window_start(plan, 0), 0);
  // A 100 ms window is 4800 samples, so the last one must start before 475200 to fit.
  EXPECT_LT(sig::survey_window_start(plan, 9), 480000 - 4800);
  EXPECT_GT(sig::survey_window_start(plan, 9), 400000);
  const sig::SurveyPlan tiny{1000, 48000, 10, 100.0};
  // With 1000 samples no window fits, and the start stays at 0.
  EXPECT_EQ(sig::survey_window_start(tiny, 5), 0);
}

}  // namespace
