// doppler and telemetry --ref-hz: the same frequency is another bin at another audio rate.
#include "cli/reference_bin.h"

#include <gtest/gtest.h>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;

TEST(ReferenceBin, NearestBinForTheRateAndTransform) {
  struct Case {
    double hz;
    int rate, fft_exp, bin;
  };
  // The last case comes to 2047.15 and stays in bin 2047, one short of bin 2048, which sits at
  // half the audio rate (24000 Hz).
  for (const Case& c : std::vector<Case>{{1000, 44100, 12, 93},  // 92.88
                                         {1000, 48000, 12, 85},  // 85.33
                                         {1000, 48000, 10, 21},  // 21.33
                                         {5.86, 48000, 12, 1},   // half a bin rounds up
                                         {23990, 48000, 12, 2047}}) {
    const cli::ReferenceBin b = cli::reference_bin(c.hz, c.rate, c.fft_exp);
    EXPECT_EQ(b.bin, c.bin) << c.hz << " Hz at " << c.rate;
    // The bin's own frequency is checked, not the one asked for: 1000 Hz at 48000 Hz with exponent
    // 10 lands in bin 21, whose centre is 21 * 48000 / 1024 = 984.375 Hz.
    EXPECT_DOUBLE_EQ(b.bin_hz, c.bin * static_cast<double>(c.rate) / (1 << c.fft_exp));
  }
  EXPECT_EQ(cli::describe_reference_bin(1000, 44100, 12, cli::reference_bin(1000, 44100, 12)),
            "--ref-hz 1000: bin 93 (1001.29 Hz at 44100 Hz, 4096-point transform)");
}

TEST(ReferenceBin, RendersAsTheBinItNamesAndSaysWhichBin) {
  fixture::TempDir dir;
  const std::string in = dir.file("tone.mkv");
  fixture::make_clip(in, 6, "96x64", "25", "pcm_s16le", "", 48000);
  const std::string a = dir.file("a.mkv"), b = dir.file("b.mkv");
  const std::string common = "doppler --video-codec ffv1 --fft-exp 12 " + quote(in) + " -o ";
  clitest::Outcome by_hz = clitest::quorvane(common + quote(a) + " --ref-hz 1000", dir);
  ASSERT_EQ(by_hz.exit_code, 0) << by_hz.err;
  // Only the first line of the error stream is compared, since a run without --quiet may print
  // more after it. With no newline, find gives npos and substr takes the whole text.
  EXPECT_EQ(by_hz.err.substr(0, by_hz.err.find('\n')),
            "--ref-hz 1000: bin 85 (996.09 Hz at 48000 Hz, 4096-point transform)");
  clitest::Outcome by_bin = clitest::quorvane(common + quote(b) + " --ref-bin 85 --quiet", dir);
  ASSERT_EQ(by_bin.exit_code, 0) << by_bin.err;
  // ffv1 is lossless, so a differing pixel survives into the decoded frames. Comparing inside
  // EXPECT_TRUE keeps a failure from dumping raw frames into the log.
  EXPECT_TRUE(fixture::decode_bgr0(a) == fixture::decode_bgr0(b));
  clitest::Outcome quiet = clitest::quorvane(common + quote(dir.file("c.mkv")) + " --ref-hz 1000 --quiet", dir);
  EXPECT_EQ(quiet.err, "");
}

TEST(ReferenceBin, TelemetryReadsTheBinItNames) {
  fixture::TempDir dir;
  const std::string in = dir.file("tone.mkv");
  // The same 1000 Hz now has to name bin 93, not 85, because this clip's audio runs at 44100 Hz.
  fixture::make_clip(in, 6, "96x64", "25", "pcm_s16le", "", 44100);
  const std::string common = "telemetry --fft-exp 12 " + quote(in) + " -o ";
  clitest::Outcome by_hz = clitest::quorvane(common + quote(dir.file("a.csv")) + " --ref-hz 1000", dir);
  ASSERT_EQ(by_hz.exit_code, 0) << by_hz.err;
  EXPECT_EQ(by_hz.err.substr(0, by_hz.err.find('\n')),
            "--ref-hz 1000: bin 93 (1001.29 Hz at 44100 Hz, 4096-point transform)");
  clitest::Outcome by_bin = clitest::quorvane(common + quote(dir.file("b.csv")) + " --ref-bin 93 --quiet", dir);
  ASSERT_EQ(by_bin.exit_code, 0) << by_bin.err;
  const std::string csv = fixture::read_file(dir.file("a.csv"));
  EXPECT_EQ(csv, fixture::read_file(dir.file("b.csv")));
  // Two equal files could both be empty, so the header is pinned as well.
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "frame,time,peak_bin,speed");
}

}  // namespace
