// quorvane flyby on synthetic passes written to real files (AAC in mp4),
// and --ref-hz auto in doppler and telemetry.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using nlohmann::json;

// A 10 s pass at 42 m/s, 25 m away, of an 880 Hz note with overtones, in a
// small AAC mp4 as a camera would record it.
std::string make_pass(const fixture::TempDir& dir, const std::string& extra = "") {
  // The name is fixed, so a second call in the same folder would write to the same file. `extra`
  // comes last on the command line.
  const std::string path = dir.file("pass.mp4");
  const clitest::Outcome made = clitest::quorvane(
      "synth -o " + quote(path) +
          " --seconds 10 --size 64x48 --fps 10 --pulse-channels 0 --tone 880 --fly-by 42 --fly-by-distance 25 "
          "--harmonics 3 --quiet " + extra,
      dir);
  EXPECT_EQ(made.exit_code, 0) << made.err;
  return path;
}

// Compares the fit with the numbers the clip was made from, once through the JSON and once through
// the printed lines. The tolerances are 1% for speed, 0.5% for the note and 10% for distance.
TEST(Flyby, SpeedNoteAndDistanceOfAnAacPass) {
  fixture::TempDir dir;
  const std::string in = make_pass(dir), plot = dir.file("pass.png");
  const clitest::Outcome r = clitest::in_folder("flyby --json --plot " + quote(plot) + " " + quote(in), dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const json doc = json::parse(r.out);
  // This is the speed of sound used when no --temperature is given, and the fitted speed scales
  // with it.
  EXPECT_DOUBLE_EQ(doc["speed_of_sound_ms"].get<double>(), 337.0);
  ASSERT_EQ(doc["passes"].size(), 1u);
  const json& p = doc["passes"][0];
  EXPECT_NEAR(p["speed_ms"].get<double>(), 42.0, 0.42);
  // The reported uncertainty must stay below 3% of the true speed, that is 1.26 m/s.
  EXPECT_LT(p["speed_sigma_ms"].get<double>(), 0.03 * 42.0);
  EXPECT_NEAR(p["speed_kmh"].get<double>(), 3.6 * p["speed_ms"].get<double>(), 1e-9);
  EXPECT_NEAR(p["f0_hz"].get<double>(), 880.0, 4.4);
  EXPECT_NEAR(p["distance_m"].get<double>(), 25.0, 2.5);
  // The pass is closest halfway through the 10 s clip.
  EXPECT_NEAR(p["closest_at_s"].get<double>(), 5.0, 0.1);
  // The clip has overtones as well, so this checks that the fit is labelled with the note itself
  // and not with a multiple of it.
  EXPECT_EQ(p["harmonic"], 1);
  EXPECT_EQ(p["fit"]["quality"], "good");
  // A PNG file begins with the byte 0x89 and then the letters PNG, so the comparison skips one
  // byte.
  EXPECT_EQ(fixture::read_file(plot).substr(1, 3), "PNG");
  EXPECT_NE(r.err.find("wrote " + plot), std::string::npos) << r.err;

  // The lines say the same.
  const clitest::Outcome lines = clitest::in_folder("flyby " + quote(in), dir);
  ASSERT_EQ(lines.exit_code, 0) << lines.err;
  EXPECT_NE(lines.out.find("1 pass; speed of sound 337.0 m/s"), std::string::npos) << lines.out;
  // Matches up to the first decimal and leaves further digits free.
  EXPECT_NE(lines.out.find("pass 1: closest at 5.0"), std::string::npos) << lines.out;
  EXPECT_NE(lines.out.find("  fit       good"), std::string::npos) << lines.out;
}

// The pitches fix the ratio of source speed to sound speed, so a higher sound speed raises the
// result in proportion: 42 * 343.21 / 337 is about 42.77 m/s. The tolerance of 0.5 is smaller than
// that rise of 0.77, so a result that ignored the temperature would fail.
TEST(Flyby, TemperatureSetsTheSpeedOfSound) {
  fixture::TempDir dir;
  const std::string in = make_pass(dir);
  const clitest::Outcome r = clitest::in_folder("flyby --json --temperature 20 " + quote(in), dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const json doc = json::parse(r.out);
  EXPECT_NEAR(doc["speed_of_sound_ms"].get<double>(), 343.21, 0.01);
  EXPECT_EQ(doc["temperature_c"], 20.0);
  // The same pitches in faster sound: a faster source.
  EXPECT_NEAR(doc["passes"][0]["speed_ms"].get<double>(), 42.0 * 343.21 / 337.0, 0.5);
}

// A steady 440 Hz tone has no Doppler sweep to fit. Both flyby and --ref-hz auto must then fail
// with status 1, the status for unusable input, where bad options give 2.
TEST(Flyby, RefusesAClipWithNoSweep) {
  fixture::TempDir dir;
  const std::string in = dir.file("steady.mkv"), plot = dir.file("steady.png");
  ASSERT_EQ(clitest::quorvane("synth -o " + quote(in) + " --seconds 4 --size 64x48 --fps 10 --pulse-channels 0 "
                              "--tone 440 --quiet",
                              dir)
                .exit_code,
            0);
  const clitest::Outcome r = clitest::in_folder("flyby --plot " + quote(plot) + " " + quote(in), dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("quorvane: no tonal sweep in '" + in + "'"), std::string::npos) << r.err;
  // `test -e` returns 0 when the file exists, so this demands that the refused run left no plot.
  EXPECT_FALSE(fixture::run("test -e " + quote(plot)) == 0);
  const clitest::Outcome d =
      clitest::quorvane("doppler " + quote(in) + " -o " + quote(dir.file("d.mkv")) + " --fft-exp 12 --ref-hz auto", dir);
  EXPECT_EQ(d.exit_code, 1);
  EXPECT_NE(d.err.find("--ref-hz auto: no fly-by in"), std::string::npos) << d.err;
}

// synth's flight: the pulse train on channel 1, the passing tone on 2.
TEST(Flyby, ListensToTheChannelItIsGiven) {
  fixture::TempDir dir;
  const std::string in = dir.file("flight.mkv");
  ASSERT_EQ(clitest::quorvane("synth -o " + quote(in) + " --seconds 8 --size 64x48 --fps 10 --tone 900 --fly-by 30 "
                              "--quiet",
                              dir)
                .exit_code,
            0);
  // The train's channel holds no passing tone, so naming it must fail, not fall back to channel 2.
  const clitest::Outcome train = clitest::in_folder("flyby --audio-channel 1 " + quote(in), dir);
  EXPECT_EQ(train.exit_code, 1) << train.out;
  EXPECT_NE(train.err.find("no tonal sweep"), std::string::npos) << train.err;
  const clitest::Outcome tone = clitest::in_folder("flyby --json --audio-channel 2 " + quote(in), dir);
  ASSERT_EQ(tone.exit_code, 0) << tone.err;
  const json doc = json::parse(tone.out);
  ASSERT_EQ(doc["passes"].size(), 1u);
  EXPECT_NEAR(doc["passes"][0]["speed_ms"].get<double>(), 30.0, 0.3);
  EXPECT_NEAR(doc["passes"][0]["f0_hz"].get<double>(), 900.0, 4.5);
  // The clip has two audio channels, so asking for a third is a bad option, status 2, and not a
  // failed search.
  EXPECT_EQ(clitest::quorvane("flyby --audio-channel 3 " + quote(in), dir).exit_code, 2);
}

// x.mkv is never created, so these refusals must not depend on a readable input. -300 lies below
// absolute zero, about -273.15 degrees Celsius.
TEST(Flyby, BadOptions) {
  fixture::TempDir dir;
  EXPECT_EQ(clitest::quorvane("flyby x.mkv --plot x.jpg", dir).exit_code, 2);
  EXPECT_EQ(clitest::quorvane("flyby x.mkv --temperature -300", dir).exit_code, 2);
  const clitest::Outcome hz = clitest::quorvane("telemetry x.mkv --fft-exp 12 --ref-hz fast", dir);
  EXPECT_EQ(hz.exit_code, 2);
  EXPECT_NE(hz.err.find("--ref-hz 'fast' is not a frequency"), std::string::npos) << hz.err;
}

// auto is the bin of the fitted note at rest: the render and the CSV are
// those of that bin given by hand.
TEST(Flyby, RefHzAutoIsTheFittedNotesBin) {
  fixture::TempDir dir;
  const std::string in = make_pass(dir);
  const std::string a = dir.file("a.mkv"), b = dir.file("b.mkv");
  // FFV1 is lossless, so equal drawings decode to equal pixels and the two renders can be compared
  // exactly.
  const std::string common = "doppler --video-codec ffv1 --fft-exp 13 " + quote(in) + " -o ";
  const clitest::Outcome by_auto = clitest::quorvane(common + quote(a) + " --ref-hz auto", dir);
  ASSERT_EQ(by_auto.exit_code, 0) << by_auto.err;
  // The prefix is 20 characters long and pins the fitted note to a tenth of a hertz.
  EXPECT_EQ(by_auto.err.substr(0, 20), "--ref-hz auto: 880.0") << by_auto.err;
  // 880 Hz in an 8192-point transform at 48 kHz is bin 150.
  EXPECT_NE(by_auto.err.find(": bin 150 ("), std::string::npos) << by_auto.err;
  // 880 * 8192 / 48000 is 150.19, and the nearest bin is 150.
  ASSERT_EQ(clitest::quorvane(common + quote(b) + " --ref-bin 150 --quiet", dir).exit_code, 0);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole decoded videos.
  EXPECT_TRUE(fixture::decode_bgr0(a) == fixture::decode_bgr0(b));

  // Telemetry resolves auto by itself, so the same equality is checked on its CSV, with --quiet on
  // both runs.
  const clitest::Outcome csv_auto =
      clitest::in_folder("telemetry --fft-exp 13 --ref-hz auto --quiet " + quote(in), dir);
  const clitest::Outcome csv_bin = clitest::in_folder("telemetry --fft-exp 13 --ref-bin 150 --quiet " + quote(in), dir);
  ASSERT_EQ(csv_auto.exit_code, 0) << csv_auto.err;
  EXPECT_EQ(csv_auto.out, csv_bin.out);
}

}  // namespace
