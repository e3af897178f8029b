// What the analysis says of clips that are not one clean pass: a throttle
// change, two passes, no sweep at all, a note whose fundamental is weak.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "base/speed_of_sound.h"
#include "flyby/flyby_analysis.h"
#include "synth/flight_audio.h"
#include "synth/tone.h"
#include "tests/flyby/pass_samples.h"

namespace {

constexpr int kRate = 16000;

flyby::FlybyAnalysis analyse(const std::vector<float>& x) {
  return flyby::analyse_flyby(x, kRate, 0.0, base::kSpeedOfSound);
}

// A pass whose note rises by `change` (a fraction) over the second around
// its closest moment, as the engine's throttle opens.
std::vector<float> throttled_pass(double change) {
  synth::ToneParams p;
  p.frequency_hz = 900.0;
  p.fly_by_speed_ms = 40.0;
  p.fly_by_distance_m = 15.0;
  p.fly_by_at_s = 6.0;
  const synth::Tone tone(p);
  const double a = 5.5, b = 6.5;  // the throttle moves from a to b (source time)
  std::vector<float> x(static_cast<size_t>(12.0 * kRate));
  for (size_t i = 0; i < x.size(); ++i) {
    const double u = tone.emitted_at(static_cast<double>(i) / kRate);
    // Cycles emitted up to u: the note times u, plus the throttle's share.
    const double ramp = u < a ? 0.0 : u < b ? (u - a) * (u - a) / (2 * (b - a)) : (b - a) / 2 + (u - b);
    double cycles = p.frequency_hz * (u + change * ramp);
    cycles -= std::floor(cycles);
    x[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * cycles));
  }
  return x;
}

TEST(PassCases, ThrottleChangeIsAPoorFit) {
  const flyby::FlybyAnalysis steady = analyse(throttled_pass(0.0));
  ASSERT_EQ(steady.passes.size(), 1u);
  EXPECT_FALSE(steady.passes[0].poor);
  const flyby::FlybyAnalysis changed = analyse(throttled_pass(0.05));
  ASSERT_GE(changed.passes.size(), 1u);
  for (const flyby::PassReport& p : changed.passes) {
    std::printf("throttled: v %.3f ± %.3f f0 %.3f d %.2f rms %.4f noise %.4f kept %d/%d strays %d\n", p.speed.value, p.speed.sigma, p.f0.value, p.distance.value, p.fit.rms_hz, p.fit.noise_hz, p.fit.points - p.fit.rejected, p.fit.points, p.strays);
    EXPECT_TRUE(p.poor) << p.speed.value;
    EXPECT_NE(p.poor_reason.find("throttle"), std::string::npos) << p.poor_reason;
  }
}

TEST(PassCases, TwoPassesInOneClip) {
  flyby_test::PassCase first;
  first.speed = 35.0;
  first.distance = 10.0;
  first.note = 700.0;
  first.seconds = 10.0;
  flyby_test::PassCase second = first;
  second.speed = 55.0;
  second.distance = 20.0;
  // The second pass comes back the way it went, 10 s later: its note starts
  // high again, a rise between the two that is no pass.
  std::vector<float> x = flyby_test::pass_samples(first);
  const std::vector<float> y = flyby_test::pass_samples(second);
  x.insert(x.end(), y.begin(), y.end());
  const flyby::FlybyAnalysis a = analyse(x);
  ASSERT_EQ(a.passes.size(), 2u);
  EXPECT_NEAR(a.passes[0].t0.value, 5.0, 0.2);
  EXPECT_NEAR(a.passes[1].t0.value, 15.0, 0.2);
  EXPECT_NEAR(a.passes[0].speed.value, 35.0, 0.35);
  EXPECT_NEAR(a.passes[1].speed.value, 55.0, 0.55);
  EXPECT_EQ(flyby::pass_nearest(a, 11.0), 1u);
}

TEST(PassCases, NoSweepNoPass) {
  std::vector<float> steady(static_cast<size_t>(6 * kRate)), silence(steady.size(), 0.0f), noise(steady.size());
  unsigned state = 7;
  for (size_t i = 0; i < steady.size(); ++i) {
    steady[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * i / kRate));
    state = state * 1664525u + 1013904223u;
    noise[i] = static_cast<float>(static_cast<int>(state >> 8) % 2001 - 1000) / 4000.0f;
  }
  EXPECT_TRUE(analyse(steady).passes.empty());
  EXPECT_TRUE(analyse(silence).passes.empty());
  EXPECT_TRUE(analyse(noise).passes.empty());
  EXPECT_TRUE(analyse(std::vector<float>(100, 0.1f)).passes.empty());  // shorter than a window
  // A servo pulse train with every stick sweeping: a comb of harmonics whose
  // strongest moves about, and no fly-by.
  synth::AudioParams train;
  train.rate = kRate;
  train.channels = 1;
  train.sample_type = SAMPLE_FLOAT;
  std::vector<float> pulses(static_cast<size_t>(8 * kRate));
  synth::FlightAudio(train).fill(0, static_cast<int64_t>(pulses.size()), pulses.data());
  EXPECT_TRUE(analyse(pulses).passes.empty());
}

// A propeller's note can be stronger at twice its fundamental: the pass
// follows the strongest harmonic and says which, and f0 is the fundamental's.
TEST(PassCases, FollowsTheStrongestHarmonic) {
  synth::ToneParams p;
  p.frequency_hz = 220.0;
  p.fly_by_speed_ms = 45.0;
  p.fly_by_distance_m = 12.0;
  p.fly_by_at_s = 5.0;
  const synth::Tone tone(p);
  std::vector<float> x(static_cast<size_t>(10.0 * kRate));
  for (size_t i = 0; i < x.size(); ++i) {
    double cycles = p.frequency_hz * tone.emitted_at(static_cast<double>(i) / kRate);
    cycles -= std::floor(cycles);
    const double w = 2.0 * std::numbers::pi * cycles;
    x[i] = static_cast<float>(0.03 * std::sin(w) + 0.4 * std::sin(2 * w) + 0.1 * std::sin(3 * w));
  }
  const flyby::FlybyAnalysis a = analyse(x);
  ASSERT_EQ(a.passes.size(), 1u);
  EXPECT_EQ(a.passes[0].harmonic, 2);
  EXPECT_NEAR(a.passes[0].f0.value, 220.0, 0.5);
  EXPECT_NEAR(a.passes[0].speed.value, 45.0, 0.45);
  EXPECT_FALSE(a.passes[0].poor);
}

}  // namespace

namespace {

// Wind on the microphone: noise far stronger at the low end than at the
// note. A noise peak at a fraction of the note's frequency is no fundamental.
TEST(PassCases, LowRumbleIsNoFundamental) {
  flyby_test::PassCase c;
  c.speed = 47.0;
  c.distance = 12.0;
  c.note = 660.0;
  c.harmonics = 4;
  c.seconds = 10.0;
  std::vector<float> x = flyby_test::pass_samples(c);
  // Red noise (white through a pole at a few hertz) as loud as the tone.
  std::mt19937 random(11);
  std::normal_distribution<double> white(0.0, 1.0);
  std::vector<double> rumble(x.size());
  double y = 0.0, power = 0.0;
  for (double& v : rumble) {
    y = 0.995 * y + white(random);
    v = y;
    power += y * y;
  }
  const double scale = 0.25 / std::sqrt(power / static_cast<double>(rumble.size()));
  for (size_t i = 0; i < x.size(); ++i) x[i] += static_cast<float>(scale * rumble[i]);
  const flyby::FlybyAnalysis a = analyse(x);
  ASSERT_EQ(a.passes.size(), 1u);
  EXPECT_EQ(a.passes[0].harmonic, 1);
  EXPECT_NEAR(a.passes[0].f0.value, 660.0, 3.3);
  EXPECT_NEAR(a.passes[0].speed.value, 47.0, 0.47);
  EXPECT_FALSE(a.passes[0].poor) << a.passes[0].poor_reason;
}

}  // namespace
