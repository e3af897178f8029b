// A train whose baseline droops (a high-pass of one or two poles) or hums
// (mains and its harmonics, up to the train's swing) decodes, once
// conditioned, as the clean train does; the same train held flat is not
// touched.
#include "signal/baseline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "signal/channel_survey.h"
#include "signal/conditioned_reader.h"
#include "signal/frame_outcomes.h"
#include "tests/signal/train_samples.h"

namespace {

using signal_test::TrainSamples;

constexpr double kPi = std::numbers::pi;

// One pole: y = a (y + x - x_prev).
std::vector<double> one_pole(const std::vector<double>& x, double hz, int32_t rate) {
  // At 500 Hz and 48000 samples a second a is about 0.939, so while the input holds level the
  // output shrinks by some 6 % a sample: that is the droop.
  const double a = 1.0 / (1.0 + 2 * kPi * hz / rate);
  std::vector<double> y(x.size());
  // The output starts at 0 whatever the first sample is, so the input's starting level causes no
  // jump.
  for (size_t i = 1; i < x.size(); ++i) y[i] = a * (y[i - 1] + x[i] - x[i - 1]);
  return y;
}

// Two poles, Butterworth (Q 0.707), as an RBJ biquad.
std::vector<double> two_pole(const std::vector<double>& x, double hz, int32_t rate) {
  const double w = 2 * kPi * hz / rate, alpha = std::sin(w) / (2 * 0.7071), c = std::cos(w);
  // b0 + b1 + b2 is zero, so a constant input gives no output once settled. The loop below starts
  // at 2 because each output needs two earlier samples; the first two outputs stay 0.
  const double b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
  std::vector<double> y(x.size());
  for (size_t i = 2; i < x.size(); ++i)
    y[i] = (b0 * x[i] + b1 * x[i - 1] + b2 * x[i - 2] - a1 * y[i - 1] - a2 * y[i - 2]) / a0;
  return y;
}

struct Chain {
  const char* what;
  // Null in the hum rows. Their passes must then be 0, as the pointer is called once a pass
  // without a check.
  std::vector<double> (*filter)(const std::vector<double>&, double, int32_t);
  double hz;
  int passes;
  double hum;  // peak to peak, of the swing, at 60 Hz with a third of it at 180 Hz
};

TEST(Baseline, DroopAndHumDecodeAsTheCleanTrain) {
  const Chain chains[] = {
      {"one pole 500 Hz", one_pole, 500, 1, 0},      {"one pole 1 kHz", one_pole, 1000, 1, 0},
      {"two poles 250 Hz", two_pole, 250, 1, 0},     {"two poles 400 Hz", two_pole, 400, 1, 0},
      {"twice two poles 200 Hz", two_pole, 200, 2, 0}, {"hum 0.6 of the swing", nullptr, 0, 0, 0.6},
      {"hum the whole swing", nullptr, 0, 0, 1.0},
  };
  TrainSamples p;
  const int32_t rate = p.rate;
  const std::vector<int32_t> clean = signal_test::make_samples(p, 0, rate);  // one second
  const double swing = 2 * p.train.level * 32767;
  for (const Chain& c : chains) {
    // Each chain starts from a fresh copy of the clean train. The work is done in doubles and
    // rounded once at the end, so repeated passes do not add up rounding errors.
    std::vector<double> v(clean.begin(), clean.end());
    for (int k = 0; k < c.passes; ++k) v = c.filter(v, c.hz, rate);
    // The weights 0.75 and 0.25 sum to 1, so the hum stays within half of hum times the swing
    // either way. A hum of 0 leaves the filtered rows unchanged.
    for (size_t i = 0; i < v.size(); ++i)
      v[i] += c.hum * swing / 2 *
              (0.75 * std::sin(2 * kPi * 60.0 * i / rate) + 0.25 * std::sin(2 * kPi * 180.0 * i / rate + 1));
    std::vector<int32_t> in(v.size());
    // Filter overshoot and hum can pass the 16-bit range. Clamping before rounding clips them
    // there, though the samples are held in 32 bits.
    for (size_t i = 0; i < v.size(); ++i) in[i] = static_cast<int32_t>(std::lround(std::clamp(v[i], -32768.0, 32767.0)));

    const auto raw = signal_test::reader_of(in);
    sig::SurveyPlan plan;
    plan.total_samples = static_cast<int64_t>(in.size());
    plan.rate = rate;
    // The survey sees the damaged samples, not the clean ones, so the shape handed to the
    // conditioner is one found despite the droop or hum.
    const sig::ChannelReport survey = sig::survey_channel(raw, plan, 0, 1);
    ASSERT_TRUE(survey.has_train()) << c.what;
    EXPECT_EQ(survey.train.channel_count, p.train.channels) << c.what;
    sig::ConditionedReader conditioned(raw, rate, &survey.train, static_cast<int64_t>(in.size()));
    const int64_t spf = rate / 25;
    std::vector<int32_t> window(static_cast<size_t>(2 * spf));
    int32_t raw_wrong = 0;
    // Window n covers two frames from (n - 1) * spf. The last, n = 24, starts at 23 * spf and ends
    // at 25 * spf, inside the one second made; a further n would run past the samples.
    for (int64_t n = 1; n < 25; ++n) {
      telemetry::ChannelTable want, got;
      ASSERT_EQ(sig::decode_window(std::span(clean).subspan(static_cast<size_t>((n - 1) * spf), window.size()), rate,
                                   &want),
                p.train.channels);
      // Only counted for the printed line, never asserted: a chain may be mild enough for the raw
      // samples to decode.
      raw_wrong += sig::decode_window(std::span(in).subspan(static_cast<size_t>((n - 1) * spf), window.size()), rate) !=
                   p.train.channels;
      conditioned.read((n - 1) * spf, window);
      // This has to be an ASSERT: the loop after it compares the channels one by one, which means
      // something only when both tables hold the same count. Channels are numbered from 1.
      ASSERT_EQ(sig::decode_window(window, rate, &got), want.channel_count) << c.what << ", frame " << n;
      for (int32_t k = 1; k <= want.channel_count; ++k)
        EXPECT_NEAR(got.value[k], want.value[k], 6) << c.what << ", frame " << n << ", channel " << k;
    }
    std::printf("%-24s raw: %2d of 24 frames of another count\n", c.what, raw_wrong);
  }
}

TEST(Baseline, AFlatTrainIsLeftAsItIs) {
  for (const double noise : {0.0, 0.02}) {
    TrainSamples p;
    p.noise = noise;
    const std::vector<int32_t> in = signal_test::make_samples(p, 0, p.rate / 4);
    // The 7s are a marker. Finding them all still there shows that restore_baseline writes nothing
    // when it reports restored as false, not even a copy of the input, so a caller must then go on
    // with its own samples.
    std::vector<int32_t> out(in.size(), 7);
    const sig::BaselineCounts c = sig::restore_baseline(in, p.rate, out);
    EXPECT_FALSE(c.restored) << noise;
    // The edges are counted even when nothing is restored, which shows that the train was seen and
    // judged flat, not overlooked.
    EXPECT_GT(c.edges, 20) << noise;
    EXPECT_LT(c.moved, 0.2) << noise;
    EXPECT_EQ(out, std::vector<int32_t>(in.size(), 7)) << noise;
  }
}

}  // namespace
