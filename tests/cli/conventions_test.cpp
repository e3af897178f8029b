// The command-line conventions of ffmpeg-like tools, one row per command line:
// exit status, what comes out on stdout and stderr, and which files are
// written (and, as much, which are not).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/command_runner.h"

namespace {

using fixture::TempDir;

// "=text": exactly; "^text": begins with; "~text": contains; "": empty.
void expect_text(const std::string& got, const std::string& want, const std::string& what) {
  if (want.empty()) {
    EXPECT_EQ(got, "") << what;
  } else if (want[0] == '=') {
    EXPECT_EQ(got, want.substr(1)) << what;
  } else if (want[0] == '^') {
    EXPECT_EQ(got.rfind(want.substr(1), 0), 0u) << what << "\n" << got;
  } else {
    EXPECT_NE(got.find(want.substr(1)), std::string::npos) << what << "\n" << got;
  }
}

const std::string kHeader = "frame,time,channel_count,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,ch9,ch10\n";

TEST(Conventions, CommandLines) {
  TempDir dir;
  // 50 frames at 25 fps with an 8-channel train; a 12-channel one; and a
  // copy of the first under the name "-".
  ASSERT_EQ(clitest::in_folder("synth -o flight.mkv --seconds 2 --size 64x48 --fps 25 --video-codec ffv1 --quiet", dir)
                .exit_code,
            0);
  ASSERT_EQ(clitest::in_folder(
                "synth -o f12.mkv --seconds 1 --size 64x48 --fps 25 --pulse-channels 12 --video-codec ffv1 --quiet", dir)
                .exit_code,
            0);
  ASSERT_EQ(clitest::in_folder(
                "synth -o f16.mkv --seconds 1 --size 64x48 --fps 25 --pulse-channels 16 --video-codec ffv1 --quiet", dir)
                .exit_code,
            0);
  ASSERT_EQ(fixture::run("cp " + fixture::quote(dir.file("flight.mkv")) + " " + fixture::quote(dir.file("-"))), 0);
  const std::vector<std::string> inputs = dir.entries();

  struct Case {
    std::string args;
    std::string input;  // stdin: "< file", "cmd |", or "" for /dev/null
    int exit_code;
    std::string out, err;
    std::vector<std::string> made;  // files the run leaves besides the inputs
  };
  const Case cases[] = {
      {"--version", "", 0, "^quorvane " QV_PROJECT_VERSION "\nlibavformat ", "", {}},
      {"--version", "", 0, "~\nmodule ", "", {}},
      // Telemetry: frame 0 has a row of its own; "-o -" is stdout, not a file named "-".
      // A pulse-mode run ends with the line that tells where the train decoded.
      {"telemetry flight.mkv --frames 0:1 -o -", "", 0, "^" + kHeader + "0,0.000000,,,,,,,,,,,\n1,0.040000,8,", "=quorvane: pulse train decoded on the one analysed frame\n", {}},
      {"telemetry flight.mkv --frames 0:1", "", 0, "^" + kHeader + "0,0.000000,,,,,,,,,,,\n1,0.040000,8,", "=quorvane: pulse train decoded on the one analysed frame\n", {}},
      // "-" reads standard input, redirected from a file or piped.
      {"telemetry - --frames 2", "< flight.mkv", 0, "^" + kHeader + "2,0.080000,8,", "=quorvane: pulse train decoded on the one analysed frame\n", {}},
      {"telemetry - --frames 2 --quiet", "cat flight.mkv |", 0, "^" + kHeader + "2,0.080000,8,", "", {}},
      {"telemetry -", "echo not media |", 1, "", "^quorvane: cannot read standard input: ", {}},
      {"inspect -", "< flight.mkv", 0, "^standard input: 50 video frames\n", "", {}},
      {"inspect - --json", "cat flight.mkv |", 0, "~\"input\": \"standard input\"", "", {}},
      // A file named "-" is ./-, as input and as output.
      {"telemetry ./- --frames 2 -o ./-.csv --quiet", "", 0, "", "", {"-.csv"}},
      {"calibrate ./- -o ./- -y --frames 1 --quiet", "", 1, "",
       "=quorvane: './-' is the input file; write the output to another name\n", {}},
      {"calibrate - -o c.mkv", "< flight.mkv", 2, "",
       "=quorvane: INPUT '-' is standard input, which only telemetry and inspect read; give a render the file's "
       "name (./- for a file named '-')\n",
       {}},
      // Renders refuse standard output: their containers need seeking.
      {"calibrate flight.mkv -o -", "", 2, "",
       "=quorvane: cannot write a render to standard output ('-o -'): its container needs seeking; give a file name, "
       "or ./- for a file named '-'\n",
       {}},
      // Selection by time: the frames in [start, end), and the range said.
      {"telemetry flight.mkv --start 0.04 --duration 0.08", "", 0, "^" + kHeader + "1,0.040000,8,",
       "=frames 1:2 (0.040 s to 0.120 s at 25/1 fps)\nquorvane: pulse train decoded on all 2 analysed frames\n", {}},
      {"calibrate flight.mkv -o c.mkv --start 1 --end 0:01.2 --video-codec ffv1", "", 0, "",
       "^frames 25:29 (1.000 s to 1.200 s at 25/1 fps)\nwrote c.mkv: 5 frames, 64x48, 25/1 fps, ffv1", {"c.mkv"}},
      {"calibrate flight.mkv -o c.png --frames 10 --quiet", "", 0, "", "", {"c.png"}},
      {"calibrate flight.mkv -o c.png --start 0.4 --duration 0.04 --quiet", "", 0, "", "", {"c.png"}},
      {"telemetry flight.mkv --frames 2 --start 1", "", 2, "",
       "=quorvane: --frames and --start/--duration/--end both pick frames; give one or the other\n", {}},
      {"calibrate flight.mkv -o c.mkv --start 1 --duration 1 --end 3", "", 2, "",
       "=quorvane: --duration and --end both say where to stop; give one of them\n", {}},
      {"telemetry flight.mkv --start 9", "", 2, "",
       "=quorvane: --start 9 is past the input's end at 2.000 s; give an earlier time\n", {}},
      {"telemetry flight.mkv --start 1:75", "", 2, "",
       "=quorvane: --start '1:75' is not a time; write seconds (12.5) or [HH:]MM:SS[.ms] (1:02.5)\n", {}},
      // More channels than the module decodes: said once.
      {"telemetry f12.mkv --frames 0:5 --quiet", "", 0, "^" + kHeader + "0,0.000000,,,,,,,,,,,\n1,0.040000,10,",
       "=quorvane: warning: the pulse train carries 12 channels; only the first 10 are decoded\n", {}},
      // ... whatever the count, and in a render as in telemetry.
      {"telemetry f16.mkv --frames 0:5 --quiet", "", 0, "^" + kHeader + "0,0.000000,,,,,,,,,,,\n1,0.040000,10,",
       "=quorvane: warning: the pulse train carries 16 channels; only the first 10 are decoded\n", {}},
      {"calibrate f16.mkv -o c16.mkv --video-codec ffv1 --quiet", "", 0, "",
       "=quorvane: warning: the pulse train carries 16 channels; only the first 10 are decoded\n", {"c16.mkv"}},
  };
  for (const Case& c : cases) {
    const std::string what = c.args + (c.input.empty() ? "" : "  [" + c.input + "]");
    const clitest::Outcome r = clitest::in_folder(c.args, dir, c.input);
    EXPECT_EQ(r.exit_code, c.exit_code) << what << "\n" << r.err;
    expect_text(r.out, c.out, what + " (stdout)");
    expect_text(r.err, c.err, what + " (stderr)");
    std::vector<std::string> want = inputs;
    want.insert(want.end(), c.made.begin(), c.made.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dir.entries(), want) << what;
    for (const std::string& name : c.made) std::remove(dir.file(name).c_str());
  }
}

}  // namespace
