#include "flyby/doppler_curve.h"

#include <gtest/gtest.h>

#include "base/speed_of_sound.h"
#include "synth/tone.h"

namespace {

// The curve the fit uses is the one synth makes: both are the same physics,
// written twice, and must agree everywhere on a pass.
TEST(DopplerCurve, AgreesWithTheSynthesisedFlyBy) {
  for (const double d : {0.0, 3.0, 50.0}) {
    synth::ToneParams p;
    p.frequency_hz = 700.0;
    p.fly_by_speed_ms = 90.0;
    p.fly_by_distance_m = d;
    p.fly_by_at_s = 4.0;
    const synth::Tone tone(p);
    const flyby::PassGeometry g{700.0, 90.0, d, 4.0};
    for (double t = 0.0; t < 8.0; t += 0.0137)
      EXPECT_NEAR(flyby::heard_hz(g, base::kSpeedOfSound, t), tone.heard_frequency(t), 1e-6) << "d " << d << " t " << t;
  }
}

TEST(DopplerCurve, LevelsFarBeforeAndAfter) {
  const flyby::PassGeometry g{1000.0, 50.0, 10.0, 0.0};
  const double c = 337.0;
  EXPECT_NEAR(flyby::heard_hz(g, c, -1000.0), 1000.0 * c / (c - 50.0), 1e-3);
  EXPECT_NEAR(flyby::heard_hz(g, c, 1000.0), 1000.0 * c / (c + 50.0), 1e-3);
  // Closest at t0, heard d / c later at the note itself.
  EXPECT_NEAR(flyby::heard_hz(g, c, 10.0 / c), 1000.0, 1e-9);
}

TEST(DopplerCurve, SpeedOfSoundByTemperature) {
  EXPECT_DOUBLE_EQ(flyby::speed_of_sound_at(0.0), 331.3);
  EXPECT_NEAR(flyby::speed_of_sound_at(20.0), 343.2, 0.05);
  EXPECT_NEAR(flyby::speed_of_sound_at(-10.0), 325.2, 0.05);
}

}  // namespace
