// The synth, telemetry and demo commands end to end: a synthesised flight
// written to a file, read back and decoded by the command, must give the
// widths the synth put in.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/audio_span.h"
#include "synth/pulse_train.h"
#include "synth/tone.h"

namespace fs = std::filesystem;

namespace {

// The -1 stands for no exit status at all: the pipe did not open, or the command ended without
// exiting normally. No test expects -1, so either case fails the comparison with 0, 1 or 2.
struct CommandResult {
  int exit_code = -1;
  std::string out;
};

// Runs the command through the shell with stderr dropped (or written to
// `err`); stdout is kept.
CommandResult run(const std::string& args, const std::string& err = "/dev/null") {
  // The arguments go into the shell line unquoted, so the shell splits them at spaces; paths
  // passed in `args` or `err` must hold no spaces or shell characters.
  const std::string command = std::string(QV_COMMAND_PATH) + " " + args + " 2>" + err;
  CommandResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
  // Reading to end of file comes first: the command could otherwise block on a full pipe, or be
  // cut off while writing, when the pipe is closed. pclose then waits for it and gives a wait
  // status, which needs the W macros to yield the exit code.
  const int status = pclose(pipe);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Splits plain comma-separated text into rows of cells; quoted cells are not understood.
std::vector<std::vector<std::string>> csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream cell(line);
    std::string c;
    while (std::getline(cell, c, ',')) cells.push_back(c);
    // getline gives no cell after a final comma, so it is added here. "a,," reads as "a" and one
    // empty cell, and this makes the third. Frame 0's row, with its twelve commas, comes to 13
    // cells this way, as many as the header.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

// A file that cannot be opened reads as an empty string, so a missing output shows up in the
// caller's checks on the content or row count.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test an empty folder of its own. The process id keeps test processes running side by
// side apart; within one process the tests take turns with the same name, which works because
// TearDown removes the folder, also after a failed ASSERT.
class Commands : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qv_synth_commands_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(Commands, TelemetryOfASynthesisedFlightGivesTheWrittenWidths) {
  struct Case {
    const char* format;
    int rate;
    const char* extra;
    // In microseconds, on each decoded width; the 8-bit case is allowed one more than the 16-bit
    // ones.
    int tolerance;
  };
  const Case cases[] = {
      {"s16", 44100, "", 1}, {"s16", 48000, "--invert --level 0.3 --offset 0.2", 1}, {"u8", 48000, "--level 0.9", 2}};
  for (const Case& c : cases) {
    const std::string clip = path(std::string("flight_") + c.format + ".mkv");
    // The same name in each case, as is the clip's for the two s16 cases, so the synth needs -y to
    // replace the files of the case before.
    const std::string widths = path("widths.csv");
    const std::string synth_args = "synth -o " + clip + " --seconds 2 --size 320x240 --fps 25 --rate " +
                                   std::to_string(c.rate) + " --sample-format " + c.format + " " + c.extra +
                                   " --widths-csv " + widths + " -y --quiet";
    ASSERT_EQ(run(synth_args).exit_code, 0) << synth_args;
    const CommandResult t = run("telemetry " + clip + " --quiet");
    ASSERT_EQ(t.exit_code, 0);
    const auto rows = csv(t.out);
    ASSERT_EQ(rows.size(), 51u) << "a header and frames 0 to 49";
    EXPECT_EQ(rows[0], (std::vector<std::string>{"frame", "time", "channel_count", "ch1", "ch2", "ch3", "ch4", "ch5",
                                                 "ch6", "ch7", "ch8", "ch9", "ch10"}));
    // Frame 0 has no full window: its row is there, empty, so rows and frames line up.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"0", "0.000000", "", "", "", "", "", "", "", "", "", "", ""}));

    // The same train the command made, to find the pulse frame each window decodes.
    synth::PulseTrainParams p;
    // Default parameters describe the command's train as long as the command's own defaults match
    // them. The cases change level, offset and polarity, which are left out here because the train
    // is asked just for timing and widths.
    const synth::PulseTrain train(p);
    const auto written = csv(slurp(widths));
    ASSERT_GT(written.size(), 80u);
    // Both rates divide evenly by 25: 1764 samples a frame at 44100 Hz, 1920 at 48000 Hz.
    const int64_t spf = c.rate / 25;
    // Row 0 is the header and row 1 the empty frame 0, so row i holds frame i - 1.
    for (size_t i = 2; i < rows.size(); ++i) {
      const auto& row = rows[i];
      ASSERT_EQ(row.size(), 13u);
      const int n = std::stoi(row[0]);
      EXPECT_EQ(n, static_cast<int>(i) - 1);
      EXPECT_DOUBLE_EQ(std::stod(row[1]), n / 25.0);
      ASSERT_EQ(row[2], "8");
      EXPECT_EQ(row[11], "");
      EXPECT_EQ(row[12], "");
      const double us = 1e6 / c.rate;
      // The window is the frame before and the frame itself. For frame 1 at 48 kHz it covers
      // samples 0 to 3839, so the last sample lies at about 79979 us.
      const int64_t start = (n - 1) * spf;
      const int64_t f = train.decoded_frame(start * us, (start + 2 * spf - 1) * us);
      ASSERT_GE(f, 0);
      for (int k = 1; k <= 8; ++k) {
        // The widths file has a header row and two columns before channel 1, hence f + 1 and k +
        // 1. Comparing it exactly with the train first proves that row f is the pulse frame meant,
        // before the decoded value is held against it.
        const int from_csv = std::stoi(written[static_cast<size_t>(f) + 1][static_cast<size_t>(k) + 1]);
        EXPECT_EQ(from_csv, train.width_us(f, k));
        // Telemetry has three columns before channel 1 and gives widths relative to 1520 us: a
        // cell of -20 means 1500 us.
        EXPECT_NEAR(std::stoi(row[static_cast<size_t>(k) + 2]) + 1520, from_csv, c.tolerance)
            << c.format << " frame " << n << " channel " << k;
      }
    }
  }
}

// Action cameras' rates: the pulse window takes as many frames as a whole
// pulse frame and its gap need, so every analysed frame decodes the whole
// train. Up to 30 fps that is the frame before and the frame itself.
TEST_F(Commands, EveryFrameRateDecodesTheWholeTrainOnEveryAnalysedFrame) {
  struct Case {
    int fps, rate;
    // Frames before the current one that the window takes in; the first `lead` frames of a clip
    // therefore have no full window.
    int64_t lead;
  };
  // The lead + 1 frames last between 66.7 and 80 ms in every case. At 50 fps a lead of 3 gives
  // four frames, 80 ms, where three would give 60 ms; at 240 fps it takes sixteen frames to reach
  // 66.7 ms.
  const Case cases[] = {{25, 48000, 1},  {30, 48000, 1},  {50, 48000, 3},  {60, 48000, 3},   {100, 48000, 6},
                        {120, 48000, 7}, {240, 48000, 15}, {25, 44100, 1}, {30, 44100, 1},  {50, 44100, 3},
                        {60, 44100, 3},  {100, 44100, 6}, {120, 44100, 7}, {240, 44100, 15}};
  const synth::PulseTrain train{synth::PulseTrainParams{}};
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.fps) + " fps at " + std::to_string(c.rate) + " Hz";
    ASSERT_EQ(base::pulse_window_lead(c.rate, c.fps, 1), c.lead) << what;
    const std::string clip = path("rate.mkv"), widths = path("rate_widths.csv"), note = path("note.txt");
    ASSERT_EQ(run("synth -o " + clip + " --seconds 1 --size 64x48 --fps " + std::to_string(c.fps) + " --rate " +
                  std::to_string(c.rate) + " --widths-csv " + widths + " -y --quiet")
                  .exit_code,
              0)
        << what;
    // Run without --quiet, because the notes checked below come on stderr, which goes to a file
    // and so stays out of the CSV on stdout.
    const CommandResult t = run("telemetry " + clip, note);
    ASSERT_EQ(t.exit_code, 0) << what;
    const std::string said = slurp(note);
    // The window is mentioned when it is longer than the usual two frames: "4 frames (" at 50 fps,
    // nothing at 25 or 30.
    if (c.lead > 1) {
      const std::string frames = std::to_string(c.lead + 1) + " frames (";
      EXPECT_NE(said.find("the pulse window spans " + frames), std::string::npos) << what << ": " << said;
    } else {
      EXPECT_EQ(said.find("pulse window spans"), std::string::npos) << what << ": " << said;
    }
    // The clip lasts one second, so it has fps frames: at 50 fps with a lead of 3, 47 are
    // analysed.
    EXPECT_NE(said.find("decoded on all " + std::to_string(c.fps - c.lead) + " analysed frames"), std::string::npos)
        << what << ": " << said;

    const auto rows = csv(t.out);
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.fps) + 1) << what;
    const auto& head = rows[0];
    // If the column is absent, find returns the end and count_col equals head.size(), which the
    // next assertion catches before any row is indexed.
    const size_t count_col = static_cast<size_t>(std::find(head.begin(), head.end(), "channel_count") - head.begin());
    ASSERT_LT(count_col, head.size());
    const auto written = csv(slurp(widths));
    const double us = 1e6 / c.rate;
    for (int n = 0; n < c.fps; ++n) {
      const auto& row = rows[static_cast<size_t>(n) + 1];
      ASSERT_EQ(row.size(), head.size()) << what << " frame " << n;
      if (n < c.lead) {
        EXPECT_EQ(row[count_col], "") << what << " frame " << n << " has no full window";
        continue;
      }
      ASSERT_EQ(row[count_col], "8") << what << " frame " << n;
      // The span comes from the shared helper since a frame need not be a whole number of samples:
      // 44100 Hz at 240 fps gives 183.75.
      const base::AudioSpan w = base::pulse_window_span(n, c.rate, c.fps, 1);
      const int64_t f = train.decoded_frame(w.start * us, (w.start + w.count - 1) * us);
      ASSERT_GE(f, 0) << what << " frame " << n;
      for (int k = 1; k <= 8; ++k) {
        const int from_csv = std::stoi(written[static_cast<size_t>(f) + 1][static_cast<size_t>(k) + 1]);
        EXPECT_NEAR(std::stoi(row[count_col + static_cast<size_t>(k)]) + 1520, from_csv, 1)
            << what << " frame " << n << " channel " << k;
      }
    }
  }
}

TEST_F(Commands, DopplerTelemetryReadsTheFlyBySpeed) {
  const std::string clip = path("flyby.mkv");
  // Bin 200 of an 8192-point transform at 48 kHz.
  ASSERT_EQ(run("synth -o " + clip +
                " --seconds 4 --size 320x240 --fps 25 --pulse-channels 0 --tone 1171.875 "
                "--fly-by 40 -y --quiet")
                .exit_code,
            0);
  const std::string out = path("doppler.csv");
  // An exponent of 13 gives the 8192-point transform in which the tone falls exactly on bin 200,
  // 200 * 48000 / 8192 = 1171.875 Hz, so a shift from that bin is due to the fly-by.
  ASSERT_EQ(run("telemetry " + clip + " --ref-bin 200 --fft-exp 13 -o " + out + " --quiet").exit_code, 0);
  const auto rows = csv(slurp(out));
  ASSERT_EQ(rows.size(), 101u) << "a header and every frame";
  EXPECT_EQ(rows[0], (std::vector<std::string>{"frame", "time", "peak_bin", "speed"}));
  synth::ToneParams tp;
  tp.frequency_hz = 1171.875;
  tp.fly_by_speed_ms = 40.0;
  // The command is given no --fly-by-at, so this relies on its default being the middle of the 4 s
  // clip.
  tp.fly_by_at_s = 2.0;
  const synth::Tone tone(tp);
  // Window lead 2 at 25 fps: frames 0 and 1 show the reference bin.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"0", "0.000000", "200", "0"}));
  for (int n = 2; n <= 99; n += 7) {
    // The speed is compared at the middle of the transform, which starts two frames back at 1920
    // samples a frame and reaches its middle 4096 samples later. Frame 2 is centred at 0.085 s,
    // and frame 51 at 2.045 s, just after the pass.
    const double centre = ((n - 2) * 1920 + 4096) / 48000.0;
    EXPECT_NEAR(std::stoi(rows[static_cast<size_t>(n) + 1][3]), tone.approach_speed(centre), 3.0) << "frame " << n;
  }
}

// Exit code 2 marks arguments that are refused as such, 1 a well-formed command that could not be
// carried out.
TEST_F(Commands, UsageAndFileSafety) {
  const std::string clip = path("small.mkv");
  ASSERT_EQ(run("synth -o " + clip + " --seconds 1 --size 160x120 -y --quiet").exit_code, 0);
  const auto before = fs::last_write_time(clip);
  EXPECT_EQ(run("synth -o " + clip + " --seconds 1 --size 160x120 --quiet").exit_code, 1) << "exists, no -y";
  // An unchanged write time shows the refused run left the existing clip alone, which the exit
  // code by itself would not.
  EXPECT_EQ(fs::last_write_time(clip), before);
  EXPECT_EQ(run("synth -o " + path("x.mkv") + " --size 160").exit_code, 2);
  EXPECT_EQ(run("synth -o " + path("x.mkv") + " --fps 0").exit_code, 2);
  EXPECT_EQ(run("synth -o " + path("x.mkv") + " --sample-format s24").exit_code, 2);
  EXPECT_EQ(run("synth -o " + path("x.mkv") + " --widths 1500,3000").exit_code, 2);
  EXPECT_EQ(run("synth -o " + path("x.mkv") + " --tone 440 --fly-by-at 3").exit_code, 2) << "no --fly-by";
  EXPECT_EQ(run("synth -o " + path("x.mkv") + " --tone 440 --fly-by 30 --fly-by-distance -1").exit_code, 2);
  EXPECT_EQ(run("synth -o " + path("x.mkv") + " --harmonics 3").exit_code, 2) << "no --tone";
  // Checked after all the refused synth runs, so none of them may have created the output before
  // rejecting its arguments.
  EXPECT_FALSE(fs::exists(path("x.mkv")));
  EXPECT_EQ(run("telemetry " + clip + " --ref-bin 100").exit_code, 2) << "--ref-bin without --fft-exp";
  EXPECT_EQ(run("telemetry " + path("missing.mkv")).exit_code, 1);
  EXPECT_EQ(run("telemetry " + clip + " -o " + clip + " -y").exit_code, 1) << "never writes to the input";
  const std::string csv_out = path("t.csv");
  ASSERT_EQ(run("telemetry " + clip + " -o " + csv_out + " --quiet").exit_code, 0);
  EXPECT_EQ(run("telemetry " + clip + " -o " + csv_out + " --quiet").exit_code, 1) << "exists, no -y";
  // Neither the successful run nor the refused one may leave a partial file beside the output.
  EXPECT_FALSE(fs::exists(csv_out + ".part"));
}

TEST_F(Commands, DemoWritesItsFourFilesAndNamesThem) {
  const std::string demo = path("demo");
  const CommandResult r = run("demo -o " + demo + " -y --quiet");
  ASSERT_EQ(r.exit_code, 0);
  const std::vector<std::string> names = {"gauges.mp4", "calibration.mp4", "gauges.png", "panel.png"};
  std::string listed;
  for (const auto& name : names) {
    const fs::path p = fs::path(demo) / name;
    ASSERT_TRUE(fs::exists(p)) << p;
    EXPECT_GT(fs::file_size(p), 1000u) << p;
    listed += p.string() + "\n";
  }
  // Stdout must be exactly the four paths, in this order and one to a line, even with --quiet.
  EXPECT_EQ(r.out, listed);
  EXPECT_EQ(run("demo -o " + demo + " --quiet").exit_code, 1) << "earlier files in the way, no -y";
}

}  // namespace

namespace {

// A demo that fails part-way (here the file size limit a full disk would
// set) leaves none of what it made: no file, no folder it created; a folder
// that was there before stays with what it held.
TEST(Demo, AFailedRunRemovesWhatItMade) {
  // This test has no fixture, so it makes and removes its own folder. Its checks are all EXPECTs,
  // which do not return early, so the removal at the end is reached when one fails.
  const fs::path top = fs::temp_directory_path() / ("qv_demo_full_" + std::to_string(getpid()));
  fs::create_directories(top);
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the first run.
  std::ofstream(top / "keep.txt") << "keep me\n";
  for (const fs::path& dir : {top / "new" / "deeper", top}) {
    // Ignoring XFSZ is inherited by the command: a write past the limit then fails with an error
    // it can handle, where the signal would kill it before it could clean up. The limit is 64
    // blocks, 32 KiB with blocks of 512 bytes.
    const std::string command = "trap '' XFSZ; ulimit -f 64; " + std::string(QV_COMMAND_PATH) + " demo --quiet -y -o '" +
                                dir.string() + "' >/dev/null 2>&1";
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << dir;
    std::vector<std::string> left;
    // The walk lists folders as well as files, so even an empty "new" or "new/deeper" left behind
    // would fail the comparison.
    for (const auto& e : fs::recursive_directory_iterator(top)) left.push_back(e.path().lexically_relative(top));
    EXPECT_EQ(left, std::vector<std::string>{"keep.txt"}) << dir;
  }
  fs::remove_all(top);
}

}  // namespace
