// Synthetic passes over the range a speed run covers, each against the
// figures synth was given: speed within 1 % (or within its own uncertainty,
// itself under 3 %), the note at rest within 0.5 %.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "base/speed_of_sound.h"
#include "flyby/flyby_analysis.h"
#include "tests/flyby/pass_samples.h"
#include "tests/signal/codec_round_trip.h"

namespace {

using flyby_test::PassCase;

// A row given only a pass keeps aac false, so its samples reach the analysis without the codec
// round trip.
struct Row {
  PassCase pass;
  bool aac = false;
};

std::string name_of(const Row& r) {
  char text[160];
  // The temporary from std::to_string lives until snprintf returns, so its c_str() stays valid for
  // the call.
  std::snprintf(text, sizeof text, "%.0f m/s at %.0f m, %.0f Hz x%d, %s%s, %d Hz", r.pass.speed, r.pass.distance,
                r.pass.note, r.pass.harmonics, r.pass.snr_db > 100 ? "clean" : (std::to_string(static_cast<int>(r.pass.snr_db)) + " dB").c_str(),
                r.aac ? ", AAC 128k" : "", r.pass.rate);
  return text;
}

std::vector<float> through_aac(const std::vector<float>& x, int rate) {
  std::vector<int16_t> pcm(x.size());
  // Clamped before scaling because Gaussian noise has no bound and the product must fit int16_t.
  // At 440 Hz, 48000 Hz and 0 dB the band share is 1.5 * 440 / 24000 = 0.0275, so the noise
  // carries about 36 times the tone's power.
  for (size_t i = 0; i < x.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(x[i], -1.0f, 1.0f) * 32767.0f));
  const std::vector<int16_t> back = signal_test::lossy_copy(pcm, 1, rate, "aac", 128000);
  std::vector<float> out(back.size());
  for (size_t i = 0; i < back.size(); ++i) out[i] = back[i] / 32768.0f;
  return out;
}

flyby::FlybyAnalysis analyse(const std::vector<float>& x, int rate) {
  return flyby::analyse_flyby(x, rate, 0.0, base::kSpeedOfSound);
}

class PassTable : public testing::TestWithParam<Row> {};

TEST_P(PassTable, SpeedAndNoteAsSynthesised) {
  const Row& row = GetParam();
  std::vector<float> x = flyby_test::pass_samples(row.pass);
  if (row.aac) x = through_aac(x, row.pass.rate);
  const flyby::FlybyAnalysis a = analyse(x, row.pass.rate);
  // Ends the test on any other count, since passes[0] below needs a pass to exist.
  ASSERT_EQ(a.passes.size(), 1u) << name_of(row);
  const flyby::PassReport& p = a.passes[0];
  const double v = row.pass.speed, f0 = row.pass.note;
  std::printf("  %-48s v %8.3f ± %.3f  f0 %9.3f ± %.3f  d %6.2f ± %.2f  rms %.3f Hz noise %.3f Hz  kept %d/%d strays %d  h%d%s\n",
              name_of(row).c_str(), p.speed.value, p.speed.sigma, p.f0.value, p.f0.sigma, p.distance.value,
              p.distance.sigma, p.fit.rms_hz, p.fit.noise_hz, p.fit.points - p.fit.rejected, p.fit.points, p.strays, p.harmonic,
              p.poor ? " POOR" : "");
  EXPECT_FALSE(p.poor) << name_of(row) << ": " << p.poor_reason;
  // Caps the slack of the next check, which widens to sigma: at 40 m/s the error may reach 0.4, or
  // sigma if larger, itself under 1.2.
  EXPECT_LT(p.speed.sigma, 0.03 * v) << name_of(row);
  EXPECT_LE(std::abs(p.speed.value - v), std::max(0.01 * v, p.speed.sigma)) << name_of(row);
  EXPECT_LE(std::abs(p.f0.value - f0), 0.005 * f0) << name_of(row);
  EXPECT_EQ(p.harmonic, 1) << name_of(row);
  // pass_samples puts the closest moment mid-clip. For 40 m/s at 20 m the clip lasts 2 * (2 + 6 *
  // 20 / 40) = 10 s, so t0 is due near 5 s.
  EXPECT_NEAR(p.t0.value, flyby_test::pass_seconds(row.pass) / 2.0, 0.5) << name_of(row);
}

PassCase pass(double speed, double distance, double note, int harmonics = 1, double snr_db = 200.0,
              int rate = 16000) {
  PassCase c;
  c.speed = speed;
  c.distance = distance;
  c.note = note;
  c.harmonics = harmonics;
  c.snr_db = snr_db;
  c.rate = rate;
  return c;
}

// The 5000 Hz rows need more than 16000 Hz: with sound near 340 m/s, a 120 m/s approach is heard
// at about 5000 * 340 / 220 = 7727 Hz, just under that rate's 8000 Hz limit.
INSTANTIATE_TEST_SUITE_P(
    FlyBys, PassTable,
    testing::Values(Row{pass(40, 20, 1000)}, Row{pass(10, 10, 500)}, Row{pass(120, 3, 150)},
                    Row{pass(120, 50, 5000, 1, 200, 24000)}, Row{pass(10, 50, 2000)}, Row{pass(60, 5, 300, 4)},
                    Row{pass(80, 15, 1500, 3, 0)}, Row{pass(30, 10, 150, 1, 0)},
                    Row{pass(100, 30, 5000, 1, 0, 24000)}, Row{pass(15, 3, 800, 1, 0)},
                    Row{pass(50, 20, 800, 1, 200, 48000), true}, Row{pass(120, 3, 440, 5, 0, 48000), true},
                    Row{pass(20, 40, 3000, 2, 200, 44100), true}));

}  // namespace
