// The tone and the fly-by against the Doppler peak search: the bin the
// search finds and the speed the readout derives from it are the ones the
// synthesis put in.
#include "synth/tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/speed_of_sound.h"
#include "doppler/peak_search.h"
#include "doppler/speed_readout.h"
#include "filter/host_interface.h"
#include "synth/flight_audio.h"

using namespace doppler;

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kFftSize = 8192;

int32_t peak_at(const synth::FlightAudio& audio, double t_s, int32_t ref_bin) {
  std::vector<int16_t> buf(kFftSize);
  audio.fill(static_cast<int64_t>(t_s * kRate) - kFftSize / 2, kFftSize, buf.data());
  const base::WindowSamples samples{reinterpret_cast<const uint8_t*>(buf.data()), kFftSize, 2, 0, true};
  return search_peak(samples, kFftSize, ref_bin).peak;
}

synth::AudioParams mono_tone(double hz, double speed) {
  synth::AudioParams p;
  p.rate = kRate;
  p.channels = 1;
  p.pulse.channels = 0;
  p.tone.frequency_hz = hz;
  p.tone.fly_by_speed_ms = speed;
  return p;
}

TEST(Tone, SteadyToneLandsOnItsBin) {
  for (int32_t bin : {100, 237, 512}) {
    const double hz = bin * static_cast<double>(kRate) / kFftSize;
    EXPECT_EQ(peak_at(synth::FlightAudio(mono_tone(hz, 0.0)), 3.0, bin), bin);
  }
}

TEST(Tone, HeardFrequencyRisesOnApproachAndFallsAway) {
  const synth::Tone tone(mono_tone(1000.0, 40.0).tone);
  EXPECT_GT(tone.heard_frequency(1.0), 1000.0);
  EXPECT_LT(tone.heard_frequency(9.0), 1000.0);
  // Far out the approach speed is nearly the full speed.
  EXPECT_NEAR(tone.approach_speed(0.0), 40.0, 0.5);
  EXPECT_NEAR(tone.approach_speed(10.0), -40.0, 1.0);
  // Sound heard at time t left the source r / c earlier.
  const double t = 2.0, u = tone.emitted_at(t);
  const double x = 40.0 * (u - 5.0);
  EXPECT_NEAR(t - u, std::sqrt(x * x + 900.0) / base::kSpeedOfSound, 1e-9);
}

TEST(Tone, FlyBySpeedReadsBackThroughThePeakSearch) {
  const int32_t ref_bin = 200;
  const double hz = ref_bin * static_cast<double>(kRate) / kFftSize;
  const synth::FlightAudio audio(mono_tone(hz, 40.0));
  for (double t : {0.5, 1.5, 8.5, 9.5}) {
    const int32_t peak = peak_at(audio, t, ref_bin);
    // One bin is 1/200 of the tone, about 1.7 m/s of speed.
    const double expected = audio.tone().approach_speed(t);
    EXPECT_NEAR(doppler_speed(ref_bin, peak), expected, 2.5) << "at " << t << " s, peak " << peak;
  }
}

// Overtones: each harmonic 0.6 of the one below, the sum peaking at the
// level, none at or above half the rate (it would fold back as another pitch).
TEST(Tone, HarmonicsDecayAndStopBelowHalfTheRate) {
  synth::ToneParams p;
  p.frequency_hz = 5000.0;
  p.harmonics = 4;
  p.level = 0.5;
  const synth::Tone tone(p);
  std::vector<double> x(kRate);
  tone.fill(0, kRate, x);
  // 15 kHz and 20 kHz fit below 24 kHz; 20 kHz is the last.
  auto amplitude = [&x](double hz) {
    double re = 0, im = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      re += x[i] * std::cos(2 * std::numbers::pi * hz * i / kRate);
      im += x[i] * std::sin(2 * std::numbers::pi * hz * i / kRate);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(x.size());
  };
  const double sum = 1 + 0.6 + 0.36 + 0.216;
  EXPECT_NEAR(amplitude(5000), 0.5 / sum, 1e-6);
  EXPECT_NEAR(amplitude(10000), 0.5 * 0.6 / sum, 1e-6);
  EXPECT_NEAR(amplitude(20000), 0.5 * 0.216 / sum, 1e-6);
  p.harmonics = 5;  // 25 kHz is left out: the same sum, the same samples
  std::vector<double> y(kRate);
  synth::Tone(p).fill(0, kRate, y);
  EXPECT_EQ(x, y);
}

}  // namespace
