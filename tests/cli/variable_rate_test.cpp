// Variable frame rate: a 30 fps flight with a second of frames dropped, and
// one whose frames come at irregular intervals. Each frame gets the
// telemetry of its own time (the constant-rate reference's frame at that
// time, after the same AAC encode), and every output keeps each frame's own
// time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string c; std::getline(split, c, ',');) cells.push_back(c);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

// The video's presentation times in seconds, in order.
std::vector<double> frame_times(const std::string& path) {
  std::string out;
  fixture::run("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 " + quote(path), &out);
  std::vector<double> t;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) t.push_back(std::stod(line));
  std::sort(t.begin(), t.end());
  return t;
}

class VariableRate : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    const std::string flight = dir_->file("flight.mkv");
    const clitest::Outcome s =
        clitest::quorvane("synth -o " + quote(flight) + " --seconds 6 --size 96x64 --fps 30 --video-codec ffv1 --quiet",
                          *dir_);
    ASSERT_EQ(s.exit_code, 0) << s.err;
    // The constant-rate reference and the variable-rate clips, all with the same AAC audio.
    fixture::ffmpeg("-i " + quote(flight) + " -c:v libx264 -preset ultrafast -c:a aac " + quote(file("ref.mp4")));
    fixture::ffmpeg("-i " + quote(flight) + " -vf \"select='not(between(n\\,60\\,89))'\" -fps_mode vfr " +
                    "-c:v libx264 -preset ultrafast -c:a aac " + quote(file("gap.mp4")));
    // Frames up to 0.4 of a frame early or late, never out of order.
    fixture::ffmpeg("-i " + quote(flight) + " -vf \"setpts='(N+0.4*sin(N*1.7))/30/TB'\" -fps_mode vfr " +
                    "-c:v libx264 -preset ultrafast -c:a aac " + quote(file("jitter.mp4")));
    reference_ = new std::vector<std::vector<std::string>>(telemetry("ref.mp4"));
  }
  static void TearDownTestSuite() {
    delete reference_;
    delete dir_;
  }

  static std::string file(const std::string& name) { return dir_->file(name); }
  static std::vector<std::vector<std::string>> telemetry(const std::string& name, const std::string& extra = "") {
    const clitest::Outcome r = clitest::in_folder("telemetry --quiet " + quote(file(name)) + " " + extra, *dir_);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return csv_rows(r.out);
  }

  // Every row's time is the frame's own, and its values the reference's
  // frame at that time.
  static void expect_own_times(const std::string& name) {
    const std::vector<double> times = frame_times(file(name));
    const auto rows = telemetry(name);
    ASSERT_EQ(rows.size(), times.size() + 1) << name;
    const auto& ref = *reference_;
    for (size_t i = 1; i < rows.size(); ++i) {
      const auto& row = rows[i];
      ASSERT_EQ(row.size(), 13u);
      EXPECT_EQ(std::stoi(row[0]), static_cast<int>(i) - 1);
      const double t = std::stod(row[1]);
      EXPECT_NEAR(t, times[i - 1] - times[0], 1e-3) << name << " frame " << row[0];
      const size_t at = static_cast<size_t>(std::lround(t * 30)) + 1;
      ASSERT_LT(at, ref.size());
      if (ref[at][2].empty()) {
        EXPECT_EQ(row[2], "") << name << " frame " << row[0];
        continue;
      }
      ASSERT_EQ(row[2], ref[at][2]) << name << " frame " << row[0];
      for (size_t k = 3; k < 11; ++k)
        EXPECT_NEAR(std::stoi(row[k]), std::stoi(ref[at][k]), 3) << name << " frame " << row[0] << " ch" << k - 2;
    }
  }

  static TempDir* dir_;
  static std::vector<std::vector<std::string>>* reference_;
};

TempDir* VariableRate::dir_ = nullptr;
std::vector<std::vector<std::string>>* VariableRate::reference_ = nullptr;

TEST_F(VariableRate, TelemetryReadsEachFrameAtItsOwnTime) {
  ASSERT_EQ(reference_->size(), 181u);
  const std::vector<double> gap = frame_times(file("gap.mp4"));
  ASSERT_EQ(gap.size(), 150u);
  EXPECT_NEAR(gap[60] - gap[59], 31.0 / 30, 1e-3) << "the fixture's gap";
  expect_own_times("gap.mp4");
  expect_own_times("jitter.mp4");
}

TEST_F(VariableRate, ASelectionByTimeTakesTheFramesOfThatTime) {
  // 2.0 s to 3.2 s holds no frame before the gap's end at 3.0 s.
  const clitest::Outcome r =
      clitest::in_folder("telemetry " + quote(file("gap.mp4")) + " --start 2 --duration 1.2", *dir_);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto rows = csv_rows(r.out);
  ASSERT_EQ(rows.size(), 7u) << r.out;
  EXPECT_EQ(rows[1][0], "60");
  EXPECT_EQ(rows[1][1], "3.000000");
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "frames 60:65 (3.000 s to 3.200 s, at their own times)");
}

TEST_F(VariableRate, RendersKeepEveryFramesOwnTimeAndTheAudio) {
  const std::vector<double> in = frame_times(file("gap.mp4"));
  struct Out {
    const char* name;
    const char* extra;
  };
  for (const Out& o : {Out{"out.mp4", ""}, Out{"out.mkv", ""}, Out{"overlay.mkv", "--overlay-only"}}) {
    const clitest::Outcome r =
        clitest::quorvane("calibrate -y " + quote(file("gap.mp4")) + " -o " + quote(file(o.name)) + " " + o.extra, *dir_);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("150 frames, 96x64, variable frame rate (30/1 fps nominal)"), std::string::npos) << r.err;
    const std::vector<double> out = frame_times(file(o.name));
    ASSERT_EQ(out.size(), in.size()) << o.name;
    for (size_t i = 0; i < in.size(); ++i)
      EXPECT_NEAR(out[i] - out[0], in[i] - in[0], 1e-3) << o.name << " frame " << i;
  }
  // Every frame written: the AAC stream is copied as it is.
  EXPECT_EQ(fixture::probe(file("out.mp4"), "a:0", "codec_name"), "aac");
  EXPECT_EQ(fixture::decode_audio(file("out.mp4"), "s16le"), fixture::decode_audio(file("gap.mp4"), "s16le"));
  // A cut takes the frames by their own times too, and the audio of those times.
  const clitest::Outcome cut = clitest::quorvane(
      "calibrate -y --quiet " + quote(file("gap.mp4")) + " -o " + quote(file("cut.mp4")) + " --frames 55:64", *dir_);
  ASSERT_EQ(cut.exit_code, 0) << cut.err;
  const std::vector<double> part = frame_times(file("cut.mp4"));
  ASSERT_EQ(part.size(), 10u);
  for (size_t i = 0; i < part.size(); ++i) EXPECT_NEAR(part[i] - part[0], in[55 + i] - in[55], 1e-3) << i;
  const double seconds = std::stod(fixture::probe(file("cut.mp4"), "a:0", "duration"));
  EXPECT_NEAR(seconds, in[65] - in[55], 0.05);
}

}  // namespace
