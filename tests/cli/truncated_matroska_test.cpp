// A Matroska file cut short keeps the duration its header states; the frames
// that decode are written, and the same warning as for an index that
// promises too much says where the input ended. Whole files say nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

TEST(TruncatedMatroska, WarnsAtEveryCutPoint) {
  struct Codecs {
    const char* name;
    const char* args;
    bool exact;  // every frame up to the cut decodes, so the claim is exactly 100
  };
  for (const Codecs& c : {Codecs{"ffv1", "-c:v ffv1 -c:a pcm_s16le", true},
                          Codecs{"h264", "-c:v libx264 -g 10 -c:a aac", false}}) {
    TempDir dir;
    const std::string whole = dir.file("whole.mkv");
    fixture::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=r=8000 -frames:v 100 -t 4 " +
                    std::string(c.args) + " " + quote(whole));
    const std::string out = dir.file("out.mkv");
    // The audio is a tone: naming the channel keeps the no-train warning out of what is compared.
    clitest::Outcome r =
        clitest::quorvane("calibrate --quiet --audio-channel 1 --video-codec ffv1 " + quote(whole) + " -o " + quote(out), dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "") << c.name << ": a whole file warns of nothing";
    std::string size_text;
    fixture::run("stat -c %s " + quote(whole), &size_text);
    const long size = std::stol(size_text);
    for (int percent : {25, 35, 45, 55, 65, 75, 85, 95}) {
      const std::string cut = dir.file("cut.mkv");
      fixture::run("head -c " + std::to_string(size * percent / 100) + " " + quote(whole) + " > " + quote(cut));
      r = clitest::quorvane("calibrate --quiet --audio-channel 1 -y --video-codec ffv1 " + quote(cut) + " -o " + quote(out), dir);
      const std::string what = std::string(c.name) + " cut at " + std::to_string(percent) + "%";
      ASSERT_EQ(r.exit_code, 0) << what << "\n" << r.err;
      const int frames = std::stoi(fixture::probe(out, "v:0", "nb_read_frames"));
      EXPECT_GT(frames, 0) << what;
      EXPECT_LT(frames, 100) << what;
      const std::string last = std::to_string(frames - 1);
      const std::regex want("quorvane: warning: '" + cut + "' ends after frame " + last + " although it claims (\\d+)" +
                            " frames; wrote frames 0:" + last + "\n");
      std::smatch m;
      ASSERT_TRUE(std::regex_match(r.err, m, want)) << what << "\n" << r.err;
      if (c.exact)
        EXPECT_EQ(m[1], "100") << what;
      else
        EXPECT_GE(std::stoi(m[1]), 95) << what;
    }
  }
}

}  // namespace
