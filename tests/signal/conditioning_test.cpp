#include "signal/conditioning.h"

#include <gtest/gtest.h>

#include "signal/frame_outcomes.h"
#include "tests/signal/train_samples.h"

namespace {

using signal_test::make_samples;
using signal_test::TrainSamples;

struct CleanCase {
  double level;
  double offset;
  double noise;
  bool inverted;
  int32_t full_scale;
  int32_t rate;
};

class CleanIdentity : public ::testing::TestWithParam<CleanCase> {};

// A clean train reaches the decoder sample for sample unchanged, whatever
// its level, offset, noise and polarity.
TEST_P(CleanIdentity, LeavesEverySampleAsItWas) {
  const CleanCase c = GetParam();
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    TrainSamples p;
    p.train.level = c.level;
    p.train.offset = c.offset;
    p.train.inverted = c.inverted;
    p.noise = c.noise;
    p.full_scale = c.full_scale;
    p.rate = c.rate;
    p.seed = seed;
    const auto in = make_samples(p, seed * 7919, c.rate / 8);
    std::vector<int32_t> out(in.size());
    const sig::ConditioningCounts counts = sig::condition_pulse_train(in, c.rate, out);
    EXPECT_TRUE(counts.train);
    EXPECT_EQ(counts.changed, 0);
    EXPECT_EQ(out, in) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, CleanIdentity,
    ::testing::Values(CleanCase{0.5, 0.0, 0.0, false, 32767, 48000}, CleanCase{0.5, 0.0, 0.0, true, 32767, 48000},
                      CleanCase{0.02, 0.0, 0.0, false, 32767, 44100}, CleanCase{0.9, 0.0, 0.01, true, 32767, 44100},
                      CleanCase{0.3, 0.5, 0.005, false, 32767, 48000}, CleanCase{0.3, -0.5, 0.01, true, 32767, 48000},
                      CleanCase{0.5, 0.0, 0.02, false, 32767, 96000}, CleanCase{0.1, 0.2, 0.003, false, 32767, 22050},
                      CleanCase{0.8, 0.0, 0.0, false, 127, 44100}, CleanCase{0.5, -0.2, 0.01, true, 127, 48000}));

TEST(Conditioning, NonTrainPassesUnchanged) {
  std::vector<int32_t> in(6000), out(6000);
  for (size_t i = 0; i < in.size(); ++i) in[i] = (i / 24) % 2 ? 9000 : -9000 + static_cast<int32_t>(i % 5);
  EXPECT_FALSE(sig::condition_pulse_train(in, 48000, out).train);
  EXPECT_EQ(out, in);
}

// What lossy codecs do near an edge, put in by hand: each turns a correct
// decode into a wrong one, and conditioning turns it back.
TEST(Conditioning, RemovesSpikesRingingAndOvershoot) {
  TrainSamples p;
  p.train.fixed_widths = {1100, 1900, 1500, 1300, 1700, 1000, 2000, 1520};
  p.train.ramp_us = 40.0;
  const int32_t rate = p.rate;
  const synth::PulseTrain train(p.train);
  // The decoder skips frame 0 (it starts 1 ms into the window); the faults go into frame 1.
  const auto clean = make_samples(p, 0, rate / 10);
  const int32_t want = sig::decode_window(clean, rate);
  ASSERT_EQ(want, 8);

  auto at = [&](double us) { return static_cast<size_t>(us * rate / 1e6); };
  const double pulse_end = train.rising_edge_us(1, 2) + p.train.pulse_us;
  const double mid_channel = train.rising_edge_us(1, 4) + 800;
  struct Fault {
    const char* what;
    std::function<void(std::vector<int32_t>&)> apply;
  };
  const std::vector<Fault> faults = {
      {"spike to the far level after a falling edge",
       [&](auto& s) { s[at(pulse_end) + 2] = s[at(pulse_end) + 3] = 8000; }},
      {"excursion past the midpoint", [&](auto& s) { s[at(mid_channel)] = 1500; }},
      {"ringing dip right after a rising edge",
       [&](auto& s) {
         const size_t e = at(train.rising_edge_us(1, 3)) + 3;
         s[e] = s[e + 1] = -8000;
       }},
      {"overshoot that moves the threshold toward the low level, with a small bump",
       [&](auto& s) {
         s[at(train.rising_edge_us(1, 5)) + 4] = 32767;
         s[at(mid_channel)] = -1000;
       }},
  };
  for (const Fault& f : faults) {
    auto bad = clean;
    f.apply(bad);
    ASSERT_NE(sig::decode_window(bad, rate), want) << f.what << ": the fixture shows no fault";
    std::vector<int32_t> out(bad.size());
    sig::condition_pulse_train(bad, rate, out);
    EXPECT_EQ(sig::decode_window(out, rate), want) << f.what;
  }
}

TEST(DecodeTally, CountsAndStretches) {
  sig::DecodeTally tally;
  const int32_t counts[] = {-2, 8, 8, -1, -2, 8, 0, 8, 8, -2};
  for (int32_t n = 0; n < 10; ++n) tally.add(n + 1, counts[n]);
  EXPECT_EQ(tally.frames(), 10);
  EXPECT_EQ(tally.decoded_frames(), 5);
  ASSERT_EQ(tally.missing().size(), 4u);
  EXPECT_EQ(tally.missing()[0].first, 1);
  EXPECT_EQ(tally.missing()[1].first, 4);
  EXPECT_EQ(tally.missing()[1].last, 5);
  EXPECT_EQ(tally.missing()[2].first, 7);
  EXPECT_EQ(tally.missing()[3].last, 10);
}

}  // namespace
