// Where the module's samples come from: the train found wherever it is, the
// user's choice checked, a warning when there is no train, the line that
// tells where the train decoded, and the file's own audio written unchanged.
#include <gtest/gtest.h>

#include <regex>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

using fixture::read_file;

// The decoded samples of one audio stream, raw.
std::string audio_samples(const std::string& path, const std::string& stream) {
  std::string out;
  fixture::run("ffmpeg -nostdin -v error -i " + quote(path) + " -map 0:" + stream + " -f s16le -", &out);
  return out;
}

class AudioChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    plain = dir.file("plain.mkv");
    clitest::make_pulse_clip(plain, 25);
    // The train on the second channel; and in a stream of its own after a tone's.
    swapped = dir.file("swapped.mkv");
    fixture::ffmpeg("-i " + quote(plain) + " -filter_complex '[0:a]pan=stereo|c0=c1|c1=c0[a]' -map 0:v -map '[a]' " +
                    "-c:v copy -c:a pcm_s16le " + quote(swapped));
    second = dir.file("second.mkv");
    fixture::ffmpeg("-i " + quote(plain) + " -filter_complex '[0:a]pan=mono|c0=c1[tone];[0:a]pan=mono|c0=c0[train]' " +
                    "-map 0:v -map '[tone]' -map '[train]' -c:v copy -c:a pcm_s16le " + quote(second));
    tone = dir.file("tone.mkv");
    fixture::ffmpeg("-i " + quote(plain) + " -filter_complex '[0:a]pan=stereo|c0=c1|c1=c1[a]' -map 0:v -map '[a]' " +
                    "-c:v copy -c:a pcm_s16le " + quote(tone));
    ASSERT_EQ(clitest::quorvane("telemetry " + quote(plain) + " -o " + quote(dir.file("want.csv")) + " --quiet", dir)
                  .exit_code,
              0);
    want = read_file(dir.file("want.csv"));
  }

  TempDir dir;
  std::string plain, swapped, second, tone, want;
};

TEST_F(AudioChoice, FindsTheTrainInEveryPlacement) {
  struct Row {
    std::string input, options, said;
  };
  const Row rows[] = {
      {plain, "", ""},
      {swapped, "", "quorvane: pulse train found in audio stream 0, channel 2; reading it from there\n"},
      {second, "", "quorvane: pulse train found in audio stream 1, channel 1; reading it from there\n"},
      {swapped, "--audio-channel 2", ""},
      {second, "--audio-stream 1", ""},
      {second, "--audio-stream 1 --audio-channel 1 --raw-audio", ""},
      {plain, "--raw-audio", ""},
  };
  for (const Row& r : rows) {
    const std::string csv = dir.file("got.csv");
    const std::string what = r.input + " " + r.options;
    clitest::Outcome o =
        clitest::quorvane("telemetry " + quote(r.input) + " " + r.options + " -o " + quote(csv) + " -y", dir);
    ASSERT_EQ(o.exit_code, 0) << what << "\n" << o.err;
    EXPECT_EQ(o.err, r.said + "wrote " + csv + "\nquorvane: pulse train decoded on all 24 analysed frames\n") << what;
    // Conditioning leaves a clean train as it is: the same values as the plain file's.
    EXPECT_EQ(read_file(csv), want) << what;
  }
}

TEST_F(AudioChoice, RendersReadTheChosenChannelAndWriteTheInputsOwnAudio) {
  const std::string out = dir.file("out.mkv");
  clitest::Outcome o = clitest::quorvane(
      "calibrate " + quote(second) + " -o " + quote(out) + " --frames 10:10 --video-codec ffv1 --quiet", dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const std::string png_found = dir.file("found.png"), png_chosen = dir.file("chosen.png");
  ASSERT_EQ(clitest::quorvane("calibrate " + quote(second) + " -o " + quote(png_found) + " --frames 10:10 --quiet", dir)
                .exit_code,
            0);
  ASSERT_EQ(clitest::quorvane("calibrate " + quote(plain) + " -o " + quote(png_chosen) + " --frames 10:10 --quiet", dir)
                .exit_code,
            0);
  EXPECT_EQ(read_file(png_found), read_file(png_chosen));
  // The output's audio is the input's first stream, sample for sample (then
  // silence to the end of the last frame, where the input's stops short).
  const std::string full = dir.file("full.mkv");
  ASSERT_EQ(clitest::quorvane("calibrate " + quote(swapped) + " -o " + quote(full) + " --video-codec ffv1 --quiet", dir)
                .exit_code,
            0);
  const std::string in = audio_samples(swapped, "a:0"), written = audio_samples(full, "a:0");
  ASSERT_GE(written.size(), in.size());
  EXPECT_EQ(written.substr(0, in.size()), in);
  EXPECT_EQ(written.find_first_not_of('\0', in.size()), std::string::npos);
}

TEST_F(AudioChoice, SaysWhenThereIsNoTrainAndWhatItLookedAt) {
  const std::string out = dir.file("out.mkv");
  clitest::Outcome o = clitest::quorvane(
      "gauges " + quote(tone) + " -o " + quote(out) + " --video-codec ffv1 --surface elevator=2,-20,-20,20,-520,480",
      dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.err, "quorvane: warning: no pulse train in audio stream 0 (channels 1-2) of '" + tone +
                       "'; the gauges will show no data (choose the channel with --audio-stream and "
                       "--audio-channel)\n"
                       "wrote " +
                       out +
                       ": 25 frames, 64x48, 25/1 fps, ffv1 bgr0, pcm_s16le 48000 Hz 2 ch copied\n"
                       "quorvane: pulse train decoded on 0 of 24 analysed frames; not on frames 1:24\n");
  // Doppler reads a tone: nothing to warn of.
  o = clitest::quorvane(
      "telemetry " + quote(tone) + " --ref-bin 85 --fft-exp 12 --quiet -o " + quote(dir.file("d.csv")), dir);
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.err, "");
}

TEST_F(AudioChoice, TellsTheStretchesWhereTheTrainDidNotDecode) {
  // The transmitter off from 0.4 s to 0.7 s.
  const std::string gap = dir.file("gap.mkv");
  fixture::ffmpeg("-i " + quote(plain) +
                  " -af \"volume=enable='between(t,0.4,0.7)':volume=0\" -c:v copy -c:a pcm_s16le " + quote(gap));
  clitest::Outcome o = clitest::quorvane("telemetry " + quote(gap) + " -o " + quote(dir.file("g.csv")), dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const std::regex line(
      "wrote .*\nquorvane: pulse train decoded on (\\d+) of 24 analysed frames; not on frames (\\d+):(\\d+)( \\(.*\\))?\n"
      "quorvane: warning: the pulse train did not decode on \\d+ of 24 analysed frames \\(\\d+ %\\): on those frames "
      "the CSV does not show where the sticks were\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(o.err, m, line)) << o.err;
  // Frames 10 to 17 lie in the silence; a window (the frame and the one
  // before it) that holds a whole pulse frame after a gap still decodes.
  EXPECT_GE(std::stoi(m[2]), 10);
  EXPECT_LE(std::stoi(m[2]), 12);
  EXPECT_GE(std::stoi(m[3]), 15);
  EXPECT_LE(std::stoi(m[3]), 18);
  EXPECT_EQ(std::stoi(m[1]), 24 - (std::stoi(m[3]) - std::stoi(m[2]) + 1));
}

// A channel chosen by option (or a gauge file made for another clip) that
// holds no train, while another does, is read as asked, with a warning that
// names both.
TEST_F(AudioChoice, WarnsWhenTheChosenChannelHoldsNoTrainButAnotherDoes) {
  clitest::Outcome o = clitest::quorvane("telemetry " + quote(swapped) + " --audio-channel 1 --quiet", dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.err,
            "quorvane: warning: audio stream 0, channel 1 (chosen by --audio-stream/--audio-channel or the gauge file) "
            "carries no pulse train, but audio stream 0, channel 2 does; the CSV will show no data (choose it with "
            "--audio-stream 0 --audio-channel 2)\n");
  o = clitest::quorvane("telemetry " + quote(tone) + " --audio-channel 1 --quiet", dir);
  EXPECT_EQ(o.err, "") << "no channel holds one: nothing to point at";
}

TEST_F(AudioChoice, RefusesAStreamOrChannelTheInputDoesNotHave) {
  struct Row {
    std::string options, err;
  };
  const Row rows[] = {
      {"--audio-stream 2", "quorvane: --audio-stream 2: '" + second + "' has 2 audio streams; give 0 to 1\n"},
      {"--audio-stream -1", "quorvane: --audio-stream -1: '" + second + "' has 2 audio streams; give 0 to 1\n"},
      {"--audio-stream 1 --audio-channel 2",
       "quorvane: --audio-channel 2: audio stream 1 of '" + second + "' has 1 channel; give 1\n"},
      {"--audio-channel 0", "quorvane: --audio-channel 0: audio stream 0 of '" + second + "' has 1 channel; give 1\n"},
  };
  for (const Row& r : rows) {
    clitest::Outcome o = clitest::quorvane("telemetry " + quote(second) + " " + r.options, dir);
    EXPECT_EQ(o.exit_code, 2) << r.options;
    EXPECT_EQ(o.err, r.err) << r.options;
  }
}

// The calibration example of docs/camera-audio.md, unchanged, on an mp4 whose audio is AAC
// as cameras record it: every analysed frame decodes.
TEST_F(AudioChoice, ReadmeCalibrationWorksOnAnMp4WithAac) {
  const std::string mp4 = dir.file("flight.mp4");
  fixture::ffmpeg("-i " + quote(plain) + " -c:v libx264 -preset ultrafast -c:a aac -b:a 128k " + quote(mp4));
  const std::string out = dir.file("calibration.mp4");
  clitest::Outcome o = clitest::quorvane("calibrate " + quote(mp4) + " -o " + quote(out), dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.err.find("\nquorvane: pulse train decoded on all 24 analysed frames\n"), std::string::npos) << o.err;
}

}  // namespace
