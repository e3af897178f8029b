/*
 * Runs track_tone over signals made in code and checks the points it returns, for single tones, a
 * note with a weak fundamental, and noise. Each test builds its own samples at 16000 Hz, so the
 * tests share no state.
 */
#include "flyby/tone_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::vector<float> tones(int rate, double seconds, const std::vector<std::pair<double, double>>& hz_and_level) {
  std::vector<float> x(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < x.size(); ++i) {
    double v = 0.0;
    for (const auto& [hz, level] : hz_and_level) v += level * std::sin(2.0 * std::numbers::pi * hz * i / rate);
    x[i] = static_cast<float>(v);
  }
  return x;
}

// Between bins, the interpolation is within a small part of a bin.
TEST(ToneTrack, FrequencyBetweenBins) {
  for (const double hz : {151.3, 997.77, 4321.5}) {
    const flyby::ToneTrack track = flyby::track_tone(tones(16000, 1.0, {{hz, 0.5}}), 16000, 0.0);
    // Without this, an empty track would skip the loop and pass with nothing checked.
    ASSERT_FALSE(track.points.empty());
    for (const flyby::TrackPoint& p : track.points) {
      EXPECT_NEAR(p.strongest.hz, hz, 0.01 * track.shape.bin_hz()) << hz;
      EXPECT_EQ(p.strongest_harmonic, 1);
      EXPECT_GT(p.strongest.snr_db, flyby::kToneSnrDb);
    }
  }
}

// A weak fundamental under a strong second harmonic: the strongest peak is
// named as the second harmonic of the note.
TEST(ToneTrack, NamesTheHarmonicAboveAWeakFundamental) {
  const flyby::ToneTrack track = flyby::track_tone(tones(16000, 1.0, {{300.0, 0.05}, {600.0, 0.5}, {900.0, 0.2}}),
                                                   16000, 2.0);
  for (const flyby::TrackPoint& p : track.points) {
    EXPECT_EQ(p.strongest_harmonic, 2);
    EXPECT_NEAR(p.note_hz, 300.0, 0.1);
    // The index starts at the fundamental, so harmonic[2] is the third harmonic, 3 * 300 = 900 Hz.
    EXPECT_NEAR(p.harmonic[2].hz, 900.0, 0.1);
    EXPECT_GE(p.time_s, 2.0);
  }
}

TEST(ToneTrack, NoiseIsNoTone) {
  std::vector<float> x(16000);
  unsigned state = 12345;
  for (float& v : x) {
    // Unsigned arithmetic wraps by definition, so the fixed seed gives the same noise on each run.
    // The shift leaves 24 bits, which keeps the int non-negative and the sample within -0.5 to
    // 0.5.
    state = state * 1664525u + 1013904223u;
    v = static_cast<float>(static_cast<int>(state >> 8) % 2001 - 1000) / 2000.0f;
  }
  const flyby::ToneTrack track = flyby::track_tone(x, 16000, 0.0);
  int tonal = 0;
  for (const flyby::TrackPoint& p : track.points) tonal += p.strongest.snr_db >= flyby::kToneSnrDb;
  // Integer division rounds the limit down: 57 points allow at most 4 tonal ones. A track of fewer
  // than ten points fails, as the limit is then 0.
  EXPECT_LT(tonal, static_cast<int>(track.points.size()) / 10);
}

}  // namespace
