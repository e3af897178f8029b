#include "signal/conditioning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "signal/channel_survey.h"
#include "signal/conditioned_reader.h"
#include "signal/frame_outcomes.h"
#include "signal/train_detect.h"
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
    // So also when the train's shape is known from a survey, as the command gives it.
    const sig::TrainEvidence known = sig::find_pulse_train(in, c.rate);
    ASSERT_TRUE(known.found);
    std::vector<int32_t> out_known(in.size());
    EXPECT_EQ(sig::condition_pulse_train(in, c.rate, out_known, &known).changed, 0);
    EXPECT_EQ(out_known, in) << "seed " << seed << ", shape known";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, CleanIdentity,
    ::testing::Values(CleanCase{0.5, 0.0, 0.0, false, 32767, 48000}, CleanCase{0.5, 0.0, 0.0, true, 32767, 48000},
                      CleanCase{0.02, 0.0, 0.0, false, 32767, 44100}, CleanCase{0.9, 0.0, 0.01, true, 32767, 44100},
                      CleanCase{0.3, 0.5, 0.005, false, 32767, 48000}, CleanCase{0.3, -0.5, 0.01, true, 32767, 48000},
                      CleanCase{0.5, 0.0, 0.02, false, 32767, 96000}, CleanCase{0.1, 0.2, 0.003, false, 32767, 22050},
                      CleanCase{0.8, 0.0, 0.0, false, 127, 44100}, CleanCase{0.5, -0.2, 0.01, true, 127, 48000},
                      // Noise of a tenth of the swing.
                      CleanCase{0.5, 0.0, 0.05, false, 32767, 48000}, CleanCase{0.2, 0.1, 0.02, true, 32767, 44100}));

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

// Where the codec's noise is strong (here the levels wander by a tenth of
// the swing), overshoot well beyond a level stays inside the clamp's margin
// and drags the decoder's threshold toward that level, to about a quarter of
// the swing: a bump a third of the way up, short of the 40 % that makes an
// excursion far, then reads as one more pulse. Measured against the
// threshold the extremes give, it is far, and the frame decodes as the clean
// one does.
TEST(Conditioning, PullsBackABumpNearAThresholdThatOvershootDragged) {
  TrainSamples p;
  p.train.fixed_widths = {1100, 1900, 1500, 1300, 1700, 1000, 2000, 1520};
  const int32_t rate = p.rate;
  const synth::PulseTrain train(p.train);
  const auto clean = make_samples(p, 0, rate / 10);
  telemetry::ChannelTable want;
  ASSERT_EQ(sig::decode_window(clean, rate, &want), 8);
  const double swing = p.train.level * 32767;
  auto bad = clean;
  for (size_t i = 0; i < bad.size(); ++i)
    bad[i] += static_cast<int32_t>(std::lround(0.1 * swing * std::sin(2 * std::numbers::pi * 300.0 * i / rate)));
  auto at = [&](double us) { return static_cast<size_t>(us * rate / 1e6); };
  const double low = -0.5 * swing;
  // Overshoot below the low level after a falling edge of frame 1, and a bump
  // in the middle of channel 4's gap.
  const size_t fall = at(train.rising_edge_us(1, 2) + p.train.pulse_us) + 2;
  bad[fall] = bad[fall + 1] = static_cast<int32_t>(low - 0.6 * swing);
  const size_t bump = at(train.rising_edge_us(1, 3) + 0.5 * (p.train.pulse_us + p.train.fixed_widths[3]));
  for (size_t i = bump; i < bump + 3; ++i) bad[i] = static_cast<int32_t>(low + 0.34 * swing);
  ASSERT_EQ(sig::decode_window(bad, rate), 9) << "the fixture shows no fault";
  std::vector<int32_t> out(bad.size());
  const sig::ConditioningCounts counts = sig::condition_pulse_train(bad, rate, out);
  EXPECT_GE(counts.excursions, 1);
  telemetry::ChannelTable got;
  ASSERT_EQ(sig::decode_window(out, rate, &got), 8);
  for (int32_t k = 1; k <= 8; ++k) EXPECT_NEAR(got.value[k], want.value[k], 10) << "channel " << k;
}

// A glitch the transmitter sent (a pulse missing from one frame) on a
// lossless recording is the signal's own: it reaches the decoder as it is,
// even though the survey's shape says every frame has eight.
TEST(Conditioning, KeepsALosslessGlitch) {
  TrainSamples p;
  p.train.fixed_widths = {1100, 1900, 1500, 1300, 1700, 1000, 2000, 1520};
  const int32_t rate = p.rate;
  const synth::PulseTrain train(p.train);
  auto in = make_samples(p, 0, rate / 8);
  const sig::TrainEvidence known = sig::find_pulse_train(in, rate);
  ASSERT_TRUE(known.found);
  ASSERT_EQ(known.channel_count, 8);
  const double pulse = train.rising_edge_us(2, 4);
  for (auto i = static_cast<size_t>((pulse - 100) * rate / 1e6); i < (pulse + p.train.pulse_us + 100) * rate / 1e6; ++i)
    in[i] = in[0];  // the idle level
  std::vector<int32_t> out(in.size());
  EXPECT_EQ(sig::condition_pulse_train(in, rate, out, &known).changed, 0);
  EXPECT_EQ(out, in);
}

// What a stereo encoder short of bits does to the train's channel, made by
// hand: the levels wander (a sum of tones of 1 to 4 kHz, a third of the
// swing in all) and bumps of a few samples rise half way to the other
// level; in the second case also, in two frames, the last pulse is all but
// swallowed (a third of its height) with a pulse-like bump 800 us after the
// one before it, which the frames around put right; in the third case one
// every third frame's fourth pulse is moved 100 us later, which the widths
// of the frames around put right. The raw decode miscounts frames; conditioned, with the
// shape the survey saw, every frame has the clean decode's count and widths
// within 30 us of it.
TEST(Conditioning, RebuildsATrainBuriedInTheCodecsNoise) {
  const char* const cases[] = {"", ", pulses swallowed", ", a pulse moved"};
  for (int c = 0; c < 3; ++c) {
    const bool swallowed = c == 1, moved = c == 2;
    TrainSamples p;
    p.train.fixed_widths = {1100, 1900, 1500, 1300, 1700, 1000, 2000, 1520};
    const int32_t rate = p.rate;
    const int64_t count = rate / 2;  // 22 frames
    const auto clean = make_samples(p, 0, count);
    const double swing = p.train.level * 32767;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> phase(0.0, 2 * std::numbers::pi), where(0.0, 1.0);
    std::vector<double> noise(static_cast<size_t>(count), 0.0);
    for (double f : {1100.0, 1700.0, 2600.0, 3900.0}) {
      const double ph = phase(rng);
      for (int64_t i = 0; i < count; ++i)
        noise[static_cast<size_t>(i)] += swing / 12 * std::sin(2 * std::numbers::pi * f * i / rate + ph);
    }
    for (int b = 0; b < 300; ++b) {
      const auto at = static_cast<int64_t>(where(rng) * count);
      const double height = (where(rng) < 0.5 ? -1 : 1) * swing * (0.3 + 0.25 * where(rng));
      for (int64_t d = -6; d <= 6; ++d)
        if (at + d >= 0 && at + d < count) noise[static_cast<size_t>(at + d)] += height * std::exp(-d * d / 8.0);
    }
    std::vector<int32_t> buried(clean.size());
    for (size_t i = 0; i < clean.size(); ++i) buried[i] = clean[i] + static_cast<int32_t>(std::lround(noise[i]));
    const synth::PulseTrain train(p.train);
    const int32_t idle = clean[0];
    auto samples = [&](double from_us, double to_us) {
      return std::pair{static_cast<size_t>(from_us * rate / 1e6), static_cast<size_t>(to_us * rate / 1e6)};
    };
    for (int64_t f = 4; moved && f < 20; f += 3) {
      const double pulse = train.rising_edge_us(f, 4);
      const auto [a, b] = samples(pulse - 40, pulse + p.train.pulse_us + 140);
      const auto shift = static_cast<size_t>(std::lround(100e-6 * rate));
      std::vector<int32_t> moved_copy(buried.begin() + static_cast<std::ptrdiff_t>(a),
                                      buried.begin() + static_cast<std::ptrdiff_t>(b));
      for (size_t i = a; i < b; ++i)
        buried[i] = i < a + shift ? idle + (buried[i] - clean[i]) : moved_copy[i - a - shift];
    }
    if (swallowed) {
      for (int64_t f : {6, 13}) {
        const double last = train.rising_edge_us(f, 8);
        const auto [a, b] = samples(last - 30, last + p.train.pulse_us + 30);
        for (size_t i = a; i < b; ++i) buried[i] = idle + (buried[i] - idle) / 3;
        const double bump = train.rising_edge_us(f, 7) + 800;
        const auto [c, d] = samples(bump, bump + p.train.pulse_us);
        for (size_t i = c; i < d; ++i) buried[i] = idle + static_cast<int32_t>(swing);
      }
    }

    const auto raw = signal_test::reader_of(buried);
    sig::SurveyPlan plan;
    plan.total_samples = count;
    plan.rate = rate;
    plan.windows = 3;
    plan.window_ms = 120.0;
    const sig::ChannelReport survey = sig::survey_channel(raw, plan, 0, 1);
    ASSERT_TRUE(survey.has_train());
    sig::ConditionedReader conditioned(raw, rate, &survey.train);

    const int64_t spf = rate / 25;
    std::vector<int32_t> window(static_cast<size_t>(2 * spf));
    int32_t raw_wrong = 0;
    for (int64_t n = 1; n < count / spf; ++n) {
      telemetry::ChannelTable want, got;
      sig::decode_window(std::span(clean).subspan(static_cast<size_t>((n - 1) * spf), window.size()), rate, &want);
      ASSERT_EQ(want.channel_count, 8);
      raw((n - 1) * spf, window);
      raw_wrong += sig::decode_window(window, rate) != 8;
      conditioned.read((n - 1) * spf, window);
      sig::decode_window(window, rate, &got);
      ASSERT_EQ(got.channel_count, 8) << "frame " << n << cases[c];
      for (int k = 1; k <= 8; ++k)
        EXPECT_NEAR(got.value[k], want.value[k], 30)
            << "frame " << n << ", channel " << k << cases[c];
    }
    EXPECT_GT(raw_wrong, 0) << "the fixture buries too little to show the rebuild";
  }
}

// A lossy copy made by hand, its train still clear: the codec's noise moves
// every edge a little inside its ramp, and one in thirty by 21 us; one rising edge rings back across the middle
// for a sample after it rose, inside the level's band, which the raw decode
// reads as a pulse more; and one frame misses a pulse, as the transmitter
// sent it. Read as lossy, every frame has the clean decode's count (the
// missing pulse too), and a quarter as many widths as raw lie more than
// 10 us from the clean ones, or fewer; read as lossless, nothing is touched.
TEST(Conditioning, RefinesTheEdgesOfALossyCopy) {
  TrainSamples p;
  p.train.fixed_widths = {1100, 1900, 1500, 1300, 1700, 1000, 2000, 1520};
  const int32_t rate = p.rate;
  const int64_t count = rate / 2;  // 22 frames
  const synth::PulseTrain train(p.train);
  auto at = [rate](double us) { return static_cast<size_t>(std::lround(us * rate / 1e6)); };
  auto clean = make_samples(p, 0, count);
  const int32_t idle = clean[0];
  const double swing = p.train.level * 32767;
  const double glitch = train.rising_edge_us(10, 4);
  for (size_t i = at(glitch - 100); i < at(glitch + p.train.pulse_us + 100); ++i)
    clean[i] = idle;  // the transmitter's glitch, in the recording itself
  // Each edge moved by the codec's noise: its ramp's samples read from the
  // clean ramp a little earlier or later, mostly by up to 2 us, one edge in
  // thirty by a sample (21 us).
  std::vector<int32_t> lossy = clean;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> small(-0.1, 0.1);
  std::bernoulli_distribution far(1.0 / 30), later(0.5);
  for (int64_t f = 0; f < 23; ++f) {
    for (int32_t k = 0; k <= 8; ++k) {
      const double rise = train.rising_edge_us(f, k);
      for (const double edge : {rise, rise + p.train.pulse_us}) {
        const double d = far(rng) ? (later(rng) ? 1.0 : -1.0) : small(rng);
        for (int64_t i = static_cast<int64_t>(at(edge)) - 3; i <= static_cast<int64_t>(at(edge)) + 3; ++i) {
          const double x = static_cast<double>(i) - d;
          const auto j = static_cast<int64_t>(std::floor(x));
          if (j < 0 || j + 1 >= count) continue;
          const double a = clean[static_cast<size_t>(j)], b = clean[static_cast<size_t>(j) + 1];
          lossy[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround(a + (b - a) * (x - static_cast<double>(j))));
        }
      }
    }
  }
  // The ringing: frame 15's fifth rising edge crosses the middle and comes
  // back under it for a sample, between the levels' bands.
  size_t ring = at(train.rising_edge_us(15, 5)) - 3;
  while (lossy[ring] < idle + swing / 2) ++ring;
  lossy[ring] = static_cast<int32_t>(idle + 0.56 * swing);
  lossy[ring + 1] = static_cast<int32_t>(idle + 0.44 * swing);

  const sig::TrainEvidence known = sig::find_pulse_train(clean, rate);
  ASSERT_TRUE(known.found);
  const auto raw = signal_test::reader_of(lossy);
  sig::ConditionedReader as_lossy(raw, rate, &known, count, sig::Coding::lossy);
  sig::ConditionedReader as_lossless(raw, rate, &known, count, sig::Coding::lossless);
  const int64_t spf = rate / 25;
  std::vector<int32_t> window(static_cast<size_t>(2 * spf));
  int32_t raw_miscounts = 0;
  int32_t raw_off = 0, refined_off = 0;  // widths more than 10 us from the clean ones
  for (int64_t n = 1; n < count / spf; ++n) {
    telemetry::ChannelTable want, raw_got, got;
    const int32_t channels =
        sig::decode_window(std::span(clean).subspan(static_cast<size_t>((n - 1) * spf), window.size()), rate, &want);
    raw((n - 1) * spf, window);
    const bool raw_counts = sig::decode_window(window, rate, &raw_got) == channels;
    raw_miscounts += !raw_counts;
    as_lossy.read((n - 1) * spf, window);
    ASSERT_EQ(sig::decode_window(window, rate, &got), channels) << "frame " << n;
    for (int32_t k = 1; k <= channels; ++k) {
      if (raw_counts) raw_off += std::abs(raw_got.value[k] - want.value[k]) > 10;
      refined_off += std::abs(got.value[k] - want.value[k]) > 10;
    }
    as_lossless.read((n - 1) * spf, window);
    EXPECT_TRUE(std::equal(window.begin(), window.end(), lossy.begin() + (n - 1) * spf)) << "frame " << n;
  }
  EXPECT_GT(raw_miscounts, 0) << "the ringing should show in the raw decode";
  EXPECT_GE(raw_off, 8) << "the fixture moves too few edges";
  EXPECT_LE(refined_off, raw_off / 4);
}

// A whole clean recording read through the conditioned reader, from before
// its first sample to past its last: the silence read outside the signal is no
// context, so a train through a gentle analog low-pass (two poles, no
// ringing), with noise before or after it, or with hum, comes out sample for
// sample as it went in, its first and last pieces too.
TEST(ConditionedReader, LeavesACleanRecordingAsItWasToItsEnds) {
  struct Case {
    const char* what;
    double noise;  // of full scale
    bool noise_first;  // before the low-pass
    double pole_us;  // each of the two poles' time constant; 0 none
    double hum;      // 50 Hz, of the swing
    bool inverted;
    int32_t rate;
  };
  const Case cases[] = {{"low-pass", 0.0, false, 30.0, 0.0, false, 44100},
                        {"noise, then low-pass", 0.01, true, 30.0, 0.0, false, 48000},
                        {"low-pass, then noise", 0.02, false, 20.0, 0.0, true, 48000},
                        {"hum", 0.001, false, 0.0, 0.15, false, 44100}};
  for (const Case& c : cases) {
    TrainSamples p;
    p.rate = c.rate;
    p.train.inverted = c.inverted;
    const auto train = make_samples(p, 0, c.rate / 2);
    std::vector<double> v(train.begin(), train.end());
    std::mt19937 rng(11);
    std::normal_distribution<double> gauss(0.0, std::max(c.noise, 1e-9) * 32767);
    if (c.noise_first)
      for (double& x : v) x += gauss(rng);
    if (c.pole_us > 0.0) {
      const double a = std::exp(-1e6 / c.rate / c.pole_us);
      for (int pole = 0; pole < 2; ++pole)
        for (double y = v[0]; double& x : v) x = y = a * y + (1 - a) * x;
    }
    const double swing = p.train.level * 32767;
    std::vector<int32_t> in(v.size());
    for (size_t i = 0; i < v.size(); ++i)
      in[i] = static_cast<int32_t>(std::lround(v[i] + (c.noise > 0.0 && !c.noise_first ? gauss(rng) : 0.0) +
                                               c.hum * swing * std::sin(2 * std::numbers::pi * 50.0 * i / c.rate)));
    const auto raw = signal_test::reader_of(in);
    sig::SurveyPlan plan;
    plan.total_samples = static_cast<int64_t>(in.size());
    plan.rate = c.rate;
    const sig::ChannelReport survey = sig::survey_channel(raw, plan, 0, 1);
    ASSERT_TRUE(survey.has_train()) << c.what;
    sig::ConditionedReader conditioned(raw, c.rate, &survey.train, static_cast<int64_t>(in.size()));
    // From before the first sample (the pieces there have negative indices) to past the last.
    std::vector<int32_t> out(in.size() + 4000);
    conditioned.read(-2000, out);
    std::vector<int32_t> want(out.size(), 0);
    std::copy(in.begin(), in.end(), want.begin() + 2000);
    EXPECT_EQ(conditioned.changed_samples(), 0) << c.what;
    EXPECT_EQ(out, want) << c.what;
  }
}

}  // namespace
