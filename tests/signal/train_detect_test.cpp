/*
 * Builds synthetic pulse trains with make_samples and checks what find_pulse_train reports about
 * them. The parameterised test varies channel count, polarity, level, offset and rate, and
 * compares the evidence with the parameters that made the samples. The plain tests cover signals
 * that must be rejected and a train disturbed by short spikes.
 */
#include "signal/train_detect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/signal/train_samples.h"

namespace {

using signal_test::make_samples;
using signal_test::TrainSamples;

// level and offset are fractions of full scale: level is the swing between idle and pulse, offset
// the midpoint of the two.
struct DetectCase {
  int32_t channels;
  bool inverted;
  double level;
  double offset;
  int32_t rate;
};

// The instances below register as Trains/DetectTrain, so the plain TESTs named DetectTrain form a
// separate suite and need no fixture.
class DetectTrain : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectTrain, FindsCountPeriodAndPolarity) {
  const DetectCase c = GetParam();
  TrainSamples p;
  p.train.channels = c.channels;
  p.train.inverted = c.inverted;
  p.train.level = c.level;
  p.train.offset = c.offset;
  p.rate = c.rate;
  const synth::PulseTrain train(p.train);
  const auto s = make_samples(p, 0, c.rate / 5);  // 200 ms
  const sig::TrainEvidence ev = sig::find_pulse_train(s, c.rate);
  ASSERT_TRUE(ev.found);
  EXPECT_EQ(ev.channel_count, c.channels);
  EXPECT_GE(ev.frames, 2);
  EXPECT_EQ(ev.other_frames, 0);
  // One sample period plus 1 µs of slack: about 21.8 µs at 48 kHz, 46.4 µs at 22.05 kHz.
  EXPECT_NEAR(ev.frame_period_us, train.period_us(), 1e6 / c.rate + 1);
  EXPECT_NEAR(ev.pulse_us, p.train.pulse_us, 1e6 / c.rate + 1);
  EXPECT_EQ(ev.polarity, c.inverted ? sig::Polarity::low_pulses : sig::Polarity::high_pulses);
  // High and low are rounded separately, which can move their difference by one step: level 0.5
  // gives 8192 and -8192, a swing of 16384 against 16383.5.
  EXPECT_NEAR(ev.high - ev.low, c.level * 32767, 2);
}

INSTANTIATE_TEST_SUITE_P(Trains, DetectTrain,
                         ::testing::Values(DetectCase{8, false, 0.5, 0.0, 48000}, DetectCase{8, true, 0.5, 0.0, 48000},
                                           DetectCase{4, false, 0.05, 0.3, 44100},
                                           DetectCase{10, true, 0.9, 0.0, 44100},
                                           DetectCase{12, false, 0.3, -0.2, 22050},
                                           DetectCase{1, false, 0.5, 0.0, 48000}));

TEST(DetectTrain, NothingInSilenceToneOrNoise) {
  const int32_t rate = 48000;
  std::vector<int32_t> silence(rate / 5, 0);
  EXPECT_FALSE(sig::find_pulse_train(silence, rate).found);
  std::vector<int32_t> tone(rate / 5), square(rate / 5), noise(rate / 5);
  // A fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::normal_distribution<double> gauss(0.0, 3000.0);
  for (size_t i = 0; i < tone.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    tone[i] = static_cast<int32_t>(10000 * std::sin(2 * std::numbers::pi * 1000 * t));
    // A square wave at 1 kHz: two levels and edges in the channel range, but no sync gap.
    square[i] = std::fmod(t * 1000, 1.0) < 0.3 ? 10000 : -10000;
    noise[i] = static_cast<int32_t>(gauss(rng));
  }
  EXPECT_FALSE(sig::find_pulse_train(tone, rate).found);
  EXPECT_FALSE(sig::find_pulse_train(square, rate).found);
  EXPECT_FALSE(sig::find_pulse_train(noise, rate).found);
}

TEST(DetectTrain, ShortSpikesDoNotChangeTheCount) {
  TrainSamples p;
  p.train.fixed_widths = {1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500};
  auto s = make_samples(p, 0, p.rate / 5);
  // A spike two samples wide half a millisecond after every pulse start.
  const synth::PulseTrain train(p.train);
  // k runs from 0 to 8 because nine rising edges bound eight channels. The last frame may run past
  // the 200 ms buffer, hence the bounds check on both written samples.
  for (int64_t f = 0; train.frame_start_us(f) < 200000; ++f)
    for (int k = 0; k <= 8; ++k) {
      // 600 µs is 28.8 samples at 48 kHz. The literal rate must equal p.rate, here the default, or
      // the spikes land elsewhere.
      const auto i = static_cast<size_t>((train.rising_edge_us(f, k) + 600) * 48000 / 1e6);
      if (i + 1 < s.size()) s[i] = s[i + 1] = 8000;
    }
  const sig::TrainEvidence ev = sig::find_pulse_train(s, p.rate);
  ASSERT_TRUE(ev.found);
  EXPECT_EQ(ev.channel_count, 8);
  EXPECT_EQ(ev.other_frames, 0);
}

}  // namespace
