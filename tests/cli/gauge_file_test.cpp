// The gauge file: what it holds reaches the Quorvane function exactly as the
// same numbers given with --surface would. (Every bad file, with its message,
// is in the table of bad_input_test.cpp.)
#include "cli/gauge_file.h"
#include "cli/toml_nesting.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

// Copies the six numbers into a vector so they can be compared in one go. Their order is that of
// --surface: channel, centre, cup, cdown, up_end, down_end.
std::vector<int> values(const cli::SurfaceOption& s) { return {s.values.begin(), s.values.end()}; }

// The second surface lists its keys in reverse, which shows that values are matched by key and not
// by position. Surfaces keep the order of the file, so the elevator comes first although its
// channel is higher.
TEST(GaugeFile, ReadsEveryKey) {
  const cli::GaugeFile f = cli::parse_gauge_file(R"(text_size = 96
audio_stream = 1        # optional
audio_channel = 2

[[surface]]
name = "elevator"
channel = 2
centre = -20
cup = -20
cdown = 20
up_end = -520
down_end = 480

[[surface]]
down_end = 380          # any order
up_end = -420
cdown = 45
cup = -45
centre = 0
channel = 1
name = "rudder"
)",
                                                 "g.toml");
  EXPECT_EQ(f.text_size, 96);
  EXPECT_EQ(f.audio_stream, 1);
  EXPECT_EQ(f.audio_channel, 2);
  ASSERT_EQ(f.surfaces.size(), 2u);
  EXPECT_EQ(f.surfaces[0].name, "elevator");
  EXPECT_EQ(values(f.surfaces[0]), (std::vector<int>{2, -20, -20, 20, -520, 480}));
  EXPECT_EQ(f.surfaces[1].name, "rudder");
  EXPECT_EQ(values(f.surfaces[1]), (std::vector<int>{1, 0, -45, 45, -420, 380}));

  // An empty text is a valid file that sets nothing.
  const cli::GaugeFile bare = cli::parse_gauge_file("", "g.toml");
  EXPECT_FALSE(bare.text_size || bare.audio_stream || bare.audio_channel);
  EXPECT_TRUE(bare.surfaces.empty());
}

// A surface of the same name is replaced where it stands, and a new name goes to the end, so the
// result is elevator, rudder, left_flap. The six values are replaced together, not mixed with the
// file's.
TEST(GaugeFile, CommandLineSurfacesReplaceTheFilesByName) {
  const std::vector<cli::SurfaceOption> file = {cli::parse_surface_option("elevator=2,0,-20,20,-500,500"),
                                                cli::parse_surface_option("rudder=1,0,-45,45,-400,400")};
  const std::vector<cli::SurfaceOption> merged =
      cli::merge_surfaces(file, {cli::parse_surface_option("rudder=4,1,-9,9,-300,300"),
                                 cli::parse_surface_option("left_flap=6,0,-5,5,-100,100")});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].name, "elevator");
  EXPECT_EQ(values(merged[0]), values(file[0]));
  EXPECT_EQ(merged[1].name, "rudder");
  EXPECT_EQ(values(merged[1]), (std::vector<int>{4, 1, -9, 9, -300, 300}));
  EXPECT_EQ(merged[2].name, "left_flap");
}

TEST(GaugeFile, StartingFileReadsBackAsMeasured) {
  // The numbers are channel, up end, centre and down end. Servo 3 has its centre one step from its
  // up end, a narrow case that must still read back as valid.
  const std::vector<cli::MeasuredServo> servos = {{1, -480, 2, 470}, {2, -310, -12, 305}, {3, -500, -499, 500}};
  const std::string text = cli::starting_gauge_file("flight.mp4", 1, 2, servos);
  // As written it is a valid file with no surface yet.
  const cli::GaugeFile untouched = cli::parse_gauge_file(text, "start.toml");
  // Left out, so the labels follow the picture's height.
  EXPECT_FALSE(untouched.text_size.has_value());
  EXPECT_EQ(untouched.audio_stream, 1);
  EXPECT_EQ(untouched.audio_channel, 2);
  EXPECT_TRUE(untouched.surfaces.empty());
  EXPECT_NE(text.find("rudder, left_aileron, left_flap, elevator, right_flap, right_aileron"), std::string::npos);

  // Servos 2 and 3 are filled in and servo 1 stays commented out, so two surfaces are expected.
  // Their measured centre and ends must come through unchanged, while cup and cdown are the values
  // typed in.
  const cli::GaugeFile filled =
      cli::parse_gauge_file(clitest::fill_in_surface(clitest::fill_in_surface(text, 2, "elevator", -30, 25), 3, "rudder", -45, 45), "start.toml");
  ASSERT_EQ(filled.surfaces.size(), 2u);
  EXPECT_EQ(filled.surfaces[0].name, "elevator");
  EXPECT_EQ(values(filled.surfaces[0]), (std::vector<int>{2, -12, -30, 25, -310, 305}));
  EXPECT_EQ(filled.surfaces[1].name, "rudder");
  EXPECT_EQ(values(filled.surfaces[1]), (std::vector<int>{3, -499, -45, 45, -500, 500}));
}

// gauges --config draws what the equivalent --surface command draws, frame
// for frame, and a --surface beside the file replaces its surface of that name.
TEST(GaugeFile, ConfigDrawsLikeTheSurfaceOptions) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 6, "160x120");
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // command reads it.
  std::ofstream(dir.file("g.toml")) << "text_size = 96\n\n"
                                       "[[surface]]\nname = \"elevator\"\nchannel = 3\ncentre = 0\ncup = -30\n"
                                       "cdown = 30\nup_end = -400\ndown_end = 400\n\n"
                                       "[[surface]]\nname = \"rudder\"\nchannel = 1\ncentre = 0\ncup = -45\n"
                                       "cdown = 45\nup_end = -420\ndown_end = 380\n";
  struct Pair {
    std::string config, options;
  };
  // The second pair also covers the text size: 128 on the command line overrides the file's 96,
  // and the other side gives no size at all. The case therefore expects 128 to draw the same as
  // the default for this picture.
  const std::vector<Pair> pairs = {
      {"--config " + quote(dir.file("g.toml")),
       "--text-size 96 --surface elevator=3,0,-30,30,-400,400 --surface rudder=1,0,-45,45,-420,380"},
      {"--config " + quote(dir.file("g.toml")) + " --text-size 128 --surface rudder=2,10,-20,20,-300,300",
       "--surface elevator=3,0,-30,30,-400,400 --surface rudder=2,10,-20,20,-300,300"},
  };
  for (const Pair& p : pairs) {
    const std::string a = dir.file("a.mkv"), b = dir.file("b.mkv");
    for (const auto& [args, out] : {std::pair{p.config, a}, std::pair{p.options, b}}) {
      // The second pair uses the same output names and the commands carry no -y, so the earlier
      // render is removed first.
      std::remove(out.c_str());
      clitest::Outcome r =
          clitest::quorvane("gauges --quiet --video-codec ffv1 " + quote(in) + " -o " + quote(out) + " " + args, dir);
      ASSERT_EQ(r.exit_code, 0) << args << "\n" << r.err;
    }
    const std::vector<uint8_t> from_config = fixture::decode_bgr0(a);
    // Two empty results would compare equal, so an empty decode has to fail by itself.
    EXPECT_FALSE(from_config.empty());
    EXPECT_TRUE(from_config == fixture::decode_bgr0(b)) << p.config;
    EXPECT_FALSE(from_config == fixture::decode_bgr0(in)) << "nothing drawn: the comparison proves little";
  }
}

}  // namespace

namespace {

// The nesting the scan finds, as a recursive parser would meet it.
TEST(GaugeFile, NestingIsCountedOutsideStringsAndComments) {
  struct Case {
    const char* text;
    int depth, line;
  };
  // Depth is the number of brackets and braces open at a point plus the parts of the key being
  // read there. [[surface]] gives 2 + 1 = 3, and b.c.d inside [{ gives 2 + 3 = 5. A key stops
  // counting once its value begins, so x = [1.5, 2.5, [3]] is 2, and the dots in numbers add
  // nothing.
  const Case cases[] = {
      {"", 0, 1},
      {"text_size = 96\n", 1, 1},
      {"text_size = 96\n\n[[surface]]\nname = \"elevator\"\n", 3, 3},
      {"a.b.c = 1\n", 3, 1},
      {"\"a\".'b' = 1\n", 2, 1},
      {"x = 1\n[a . b]\n", 3, 2},
      {"x = [1.5, 2.5, [3]]\n", 2, 1},
      {"x = {a.b = 1, c = {d = 2}}\n", 3, 1},
      {"x = [{a = 1}, {b.c.d = 2}]\n", 5, 1},
      {"name = \"a.b.c[[[[{{\\\"[[\"  # [[[[\n", 1, 1},
      {"s = \"\"\"\n[[[[\n.a.b.c\n\"\"\"\nt = '[[['\n[a.b]\n", 3, 6},
      {"x = [\n  [\n    1,\n  ],\n]\ny.z = 1\n", 2, 2},
  };
  for (const Case& c : cases) {
    const cli::TomlNesting n = cli::toml_nesting(c.text);
    EXPECT_EQ(n.depth, c.depth) << c.text;
    EXPECT_EQ(n.line, c.line) << c.text;
  }
}

}  // namespace

namespace {

// Whatever the input's name holds, the starting file reads back as written
// with no surface of the name's making, and the name shows as valid UTF-8.
TEST(GaugeFile, StartingFileForAnyInputNameReadsBack) {
  // `shown` need only occur somewhere in the starting file, so it may be just the beginning of the
  // name as written.
  struct Case {
    std::string name, shown;
  };
  // The name with [[surface]] in it would add a rudder if its line breaks were written as they
  // are; escaped, it stays on one line. A name with an apostrophe appears quoted for the shell.
  const Case cases[] = {
      {"caf\xE9.mp4", "caf\xEF\xBF\xBD.mp4"},  // Latin-1
      {"caf\xC3\xA9.mp4", "caf\xC3\xA9.mp4"},  // UTF-8 stays
      {"two\nlines.mp4", "two\\nlines.mp4"},
      {"x\n[[surface]]\nname = \"rudder\"\nchannel = 1\ncentre = 0\ncup = -5\ncdown = 5\nup_end = -9\ndown_end = 9\n",
       "x\\n[[surface]]\\nname = \"rudder\"\\nchannel = 1"},
      {"cr\r\x01\x7F.mp4", "cr\\r\\x01\\x7F.mp4"},
      {"\xED\xA0\x80\xC0\xAF\xF4\x90\x80\x80\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate, overlong, too high, cut
      {"it's here.mp4", "'it'\\''s here.mp4'"},
  };
  for (const Case& c : cases) {
    // The one measured servo is written commented out, so any surface found after parsing could
    // come only from the name.
    const std::string text = cli::starting_gauge_file(c.name, 0, 1, {{1, -400, 0, 400}});
    cli::GaugeFile f;
    // `f` is declared outside the macro so the checks below can use it. If parsing throws, it
    // keeps its defaults and the remaining names are still tried.
    EXPECT_NO_THROW(f = cli::parse_gauge_file(text, "start.toml")) << text;
    EXPECT_TRUE(f.surfaces.empty()) << text;
    // Shows that the file's real keys were still read and not swallowed by an odd name.
    EXPECT_EQ(f.audio_channel, 1) << text;
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
  }
}

}  // namespace
