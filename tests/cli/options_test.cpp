/*
 * Checks the text parsing and formatting behind the command's options by calling the functions
 * directly with literal values. Surface texts pass through parse_surface_option and on to
 * gauge_arguments, which lays them out as one flat argument list. Frame and time texts end in a
 * first and last frame, both inclusive, through parse_frame_range or select_frames. Refused text
 * shows as cli::UsageError, except in parse_time_us, which returns an empty optional. The tests
 * share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "cli/command_errors.h"
#include "cli/common_options.h"
#include "cli/frame_selection.h"
#include "cli/progress.h"
#include "cli/surface_option.h"

namespace {

TEST(SurfaceOption, ParsesNameAndSixIntegersInFunctionOrder) {
  // A leading plus is accepted, so +20 comes back as plain 20.
  cli::SurfaceOption s = cli::parse_surface_option("left_flap=4,-12,-35,+20,-410,395");
  EXPECT_EQ(s.name, "left_flap");
  EXPECT_EQ(s.values, (std::array<int, 6>{4, -12, -35, 20, -410, 395}));
  // The plugin would skip a name it does not know and draw nothing for it,
  // so the command refuses one, whole and case-sensitive as the plugin matches.
  for (const char* unknown : {"Rudder=1,0,-1,1,-1,1", "aileron=1,0,-1,1,-1,1", "elevator =1,0,-1,1,-1,1"})
    EXPECT_THROW(cli::parse_surface_option(unknown), cli::UsageError) << unknown;
}

TEST(SurfaceOption, RefusesMalformedText) {
  // Each text breaks one rule. 99999999999 is all digits but too large for a 32-bit int, so it
  // must be refused, not wrapped; a trailing comma counts as an error even after six good values.
  for (const char* bad : {"elevator", "=1,2,3,4,5,6", "elevator=1,2,3,4,5", "elevator=1,2,3,4,5,6,7",
                          "elevator=1,2,,4,5,6", "elevator=1,2,3,4,5,x", "elevator=1.5,2,3,4,5,6",
                          "elevator=1,2,3,4,5,99999999999", "elevator= 1,2,3,4,5,6", "elevator=1,2,3,4,5,6,"})
    EXPECT_THROW(cli::parse_surface_option(bad), cli::UsageError) << bad;
}

TEST(SurfaceOption, GaugeArgumentsFillSixGroupsWithUnknownNames) {
  std::vector<cli::SurfaceOption> given = {cli::parse_surface_option("elevator=3,1,-30,30,-400,400"),
                                           cli::parse_surface_option("rudder=1,2,-45,45,-420,380")};
  std::vector<AVSValue> args = cli::gauge_arguments(PClip(), 96, given);
  // 44 is the clip, one integer and six groups of seven (2 + 6 * 7). Group g has its name at 2 + 7
  // * g and its six values right after, so rudder, group 1, starts at 9 and ends at 15.
  ASSERT_EQ(args.size(), 44u);
  EXPECT_TRUE(args[0].IsClip());
  EXPECT_EQ(args[1].AsInt(), 96);
  EXPECT_STREQ(args[2].AsString(), "elevator");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(args[3 + i].AsInt(), (std::array<int, 6>{3, 1, -30, 30, -400, 400}[i]));
  EXPECT_STREQ(args[9].AsString(), "rudder");
  EXPECT_EQ(args[15].AsInt(), 380);
  // Two surfaces were given, so groups 2 to 5 are filler. Their value slots must still hold
  // integers to keep the list's length and types.
  for (int g = 2; g < 6; ++g) {
    EXPECT_STREQ(args[2 + 7 * g].AsString(), "") << g;
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(args[2 + 7 * g + i].IsInt());
  }
}

// With 10 frames the last valid number is 9, so 10 and 0:10 are refused, not shortened. A time
// selection is more lenient: its end may lie past the clip.
TEST(FrameRange, InclusiveWithinTheClip) {
  EXPECT_EQ(cli::parse_frame_range("", 10).first, 0);
  EXPECT_EQ(cli::parse_frame_range("", 10).last, 9);
  EXPECT_EQ(cli::parse_frame_range("3:3", 10).last, 3);
  EXPECT_EQ(cli::parse_frame_range("2:9", 10).first, 2);
  // N alone is the one frame N.
  EXPECT_EQ(cli::parse_frame_range("5", 10).first, 5);
  EXPECT_EQ(cli::parse_frame_range("5", 10).last, 5);
  for (const char* bad : {"10", "-5", "5:", ":5", "-1:3", "4:2", "a:b", "1:2:3", "0:10", " 1:2"})
    EXPECT_THROW(cli::parse_frame_range(bad, 10), cli::UsageError) << bad;
}

TEST(FrameSelection, TimesAsFfmpegWritesThem) {
  // Digits beyond the microsecond are cut, not rounded: 1.0000009 gives 1000000. Only the leading
  // field may exceed 59, so 100:00 is 6000 s while 1:60 and 1:60:00 are refused.
  const struct {
    const char* text;
    int64_t us;  // -1: refused
  } cases[] = {
      {"0", 0},           {"12", 12000000},      {"12.5", 12500000},   {"0.04", 40000},
      {"1.0000009", 1000000}, {"1500ms", 1500000}, {"250us", 250},      {"3s", 3000000},
      {"1:02", 62000000}, {"1:02.5", 62500000},  {"01:02:03.25", 3723250000}, {"100:00", 6000000000},
      {"", -1},           {"-1", -1},            {"1:60", -1},         {"1:60:00", -1},
      {"1:2:3:4", -1},    {"1.", 1000000},       {".5", 500000},       {".", -1},           {"1e3", -1},
      {"abc", -1},        {" 1", -1},            {"1:", -1},           {"ms", -1},
  };
  for (const auto& c : cases) {
    const std::optional<int64_t> us = cli::parse_time_us(c.text);
    if (c.us < 0)
      EXPECT_FALSE(us.has_value()) << c.text;
    else
      EXPECT_EQ(us.value_or(-1), c.us) << c.text;
  }
}

TEST(FrameSelection, TimesPickTheFramesInStartToEnd) {
  auto sel = [](const char* frames, const char* start, const char* duration, const char* end) {
    cli::FrameSelection s;
    s.frames = frames;
    s.start = start;
    s.duration = duration;
    s.end = end;
    return s;
  };
  // Frame n starts at n * den / num seconds and is taken when start <= time < end. At 25/1, start
  // 1 and duration 1 give 25 to 49, since frame 50 starts exactly at 2 s.
  const struct {
    cli::FrameSelection s;
    int frames, num, den;
    int first, last;  // -1: UsageError
  } cases[] = {
      {sel("", "1", "1", ""), 100, 25, 1, 25, 49},
      {sel("", "1", "", "2"), 100, 25, 1, 25, 49},
      {sel("", "0.03", "1", ""), 100, 25, 1, 1, 25},     // frames whose time lies in [0.03, 1.03)
      {sel("", "2", "", ""), 100, 25, 1, 50, 99},        // to the end
      {sel("", "", "0.5", ""), 100, 25, 1, 0, 12},       // from the start
      {sel("", "3", "10", ""), 100, 25, 1, 75, 99},      // an end past the clip stops at it
      {sel("", "1:00", "", ""), 3000, 30000, 1001, 1799, 2999},  // 59.94 fps: frame 1798 is just before 60 s
      {sel("", "0", "0.01", ""), 100, 25, 1, 0, 0},
      {sel("", "4", "", ""), 100, 25, 1, -1, -1},        // past the end
      {sel("", "1", "", "1"), 100, 25, 1, -1, -1},       // end not after start
      {sel("", "1", "1", "3"), 100, 25, 1, -1, -1},      // duration and end
      {sel("2:3", "1", "", ""), 100, 25, 1, -1, -1},     // frames and time
      {sel("", "1.01", "0.01", ""), 100, 25, 1, -1, -1}, // no frame starts in [1.01, 1.02)
      {sel("", "x", "", ""), 100, 25, 1, -1, -1},
  };
  for (const auto& c : cases) {
    const std::string what = c.s.frames + "|" + c.s.start + "|" + c.s.duration + "|" + c.s.end;
    // The continue matters: the plain call below would throw again, this time uncaught.
    if (c.first < 0) {
      EXPECT_THROW(cli::select_frames(c.s, c.frames, c.num, c.den), cli::UsageError) << what;
      continue;
    }
    const cli::FrameRange r = cli::select_frames(c.s, c.frames, c.num, c.den);
    EXPECT_EQ(r.first, c.first) << what;
    EXPECT_EQ(r.last, c.last) << what;
  }
  // The last frame is inclusive, so the printed end agrees with (49 + 1) / 25 = 2.000 s, not with
  // the start of frame 49.
  EXPECT_EQ(cli::selection_note(sel("", "1", "1", ""), {25, 49}, 25, 1).value_or(""),
            "frames 25:49 (1.000 s to 2.000 s at 25/1 fps)");
  EXPECT_FALSE(cli::selection_note(sel("25:49", "", "", ""), {25, 49}, 25, 1).has_value());
}

TEST(Progress, LineTellsDoneTotalSpeedAndTimeLeft) {
  // Speed is done / elapsed, 120 / 2.5 = 48, and the 480 frames left take 10 s. With nothing done
  // and no time elapsed, speed and time left are omitted.
  EXPECT_EQ(cli::Progress::line(120, 600, 2.5), "frame 120 of 600, 48.0 fps, 0:10 left");
  EXPECT_EQ(cli::Progress::line(0, 600, 0.0), "frame 0 of 600");
  EXPECT_EQ(cli::Progress::line(10, 4000, 1.0), "frame 10 of 4000, 10.0 fps, 6:39 left");
}

}  // namespace
