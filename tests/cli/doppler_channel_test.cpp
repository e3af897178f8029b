// Doppler reads the channel that holds the tone: where the first channel
// carries the pulse train and another the tone, the tone's, and says so.
#include <gtest/gtest.h>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

// Frames 40 to 60 lie around the middle of the 100-frame clips. A failed run is recorded with
// EXPECT, since ASSERT cannot be used in a function that returns a value, and the caller still
// gets the output.
std::string csv(const std::string& input, const std::string& options, const TempDir& dir, std::string* err) {
  const clitest::Outcome o =
      clitest::in_folder("telemetry " + quote(input) + " --ref-hz 2000 --fft-exp 12 --frames 40:60 " + options, dir);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  *err = o.err;
  return o.out;
}

// Three readings of the same flight must give identical CSV: the channel found by the program,
// channel 2 named by hand, and a clip without a train.
TEST(DopplerChannel, TheTonesChannelNotTheTrains) {
  TempDir dir;
  const std::string both = dir.file("both.mkv"), tone_only = dir.file("tone.mkv");
  ASSERT_EQ(fixture::run(std::string(QV_COMMAND_PATH) + " synth --quiet --seconds 4 --size 64x48 --fps 25 --tone 2000 "
                                                         "--fly-by 40 --video-codec ffv1 -o " + quote(both)),
            0);
  // Zero pulse channels leaves the tone on the first channel, so nothing has to be searched for.
  ASSERT_EQ(fixture::run(std::string(QV_COMMAND_PATH) + " synth --quiet --seconds 4 --size 64x48 --fps 25 --tone 2000 "
                                                         "--fly-by 40 --pulse-channels 0 --video-codec ffv1 -o " +
                         quote(tone_only)),
            0);
  std::string err, chosen_err, tone_err;
  const std::string found = csv(both, "", dir, &err);
  const std::string chosen = csv(both, "--audio-channel 2", dir, &chosen_err);
  const std::string alone = csv(tone_only, "", dir, &tone_err);
  EXPECT_EQ(found, chosen);
  EXPECT_EQ(found, alone);
  EXPECT_NE(err.find("quorvane: tone found in audio stream 0, channel 2 (audio stream 0, channel 1 carries the pulse "
                     "train); reading it from there\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(tone_err.find("tone found"), std::string::npos) << tone_err;  // its first channel holds the tone
  // A channel given by hand is not a find, so the notice must stay away.
  EXPECT_EQ(chosen_err.find("tone found"), std::string::npos) << chosen_err;
}

}  // namespace
