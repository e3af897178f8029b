#include <gtest/gtest.h>

#include "cli/command_errors.h"
#include "cli/common_options.h"
#include "cli/progress.h"
#include "cli/surface_option.h"

namespace {

TEST(SurfaceOption, ParsesNameAndSixIntegersInFunctionOrder) {
  cli::SurfaceOption s = cli::parse_surface_option("left_flap=4,-12,-35,+20,-410,395");
  EXPECT_EQ(s.name, "left_flap");
  EXPECT_EQ(s.values, (std::array<int, 6>{4, -12, -35, 20, -410, 395}));
  // Names are the plugin's business: unknown ones pass through.
  EXPECT_EQ(cli::parse_surface_option("Rudder=1,0,-1,1,-1,1").name, "Rudder");
}

TEST(SurfaceOption, RefusesMalformedText) {
  for (const char* bad : {"elevator", "=1,2,3,4,5,6", "elevator=1,2,3,4,5", "elevator=1,2,3,4,5,6,7",
                          "elevator=1,2,,4,5,6", "elevator=1,2,3,4,5,x", "elevator=1.5,2,3,4,5,6",
                          "elevator=1,2,3,4,5,99999999999", "elevator= 1,2,3,4,5,6", "elevator=1,2,3,4,5,6,"})
    EXPECT_THROW(cli::parse_surface_option(bad), cli::UsageError) << bad;
}

TEST(SurfaceOption, GaugeArgumentsFillSixGroupsWithUnknownNames) {
  std::vector<cli::SurfaceOption> given = {cli::parse_surface_option("elevator=3,1,-30,30,-400,400"),
                                           cli::parse_surface_option("rudder=1,2,-45,45,-420,380")};
  std::vector<AVSValue> args = cli::gauge_arguments(PClip(), 96, given);
  ASSERT_EQ(args.size(), 44u);
  EXPECT_TRUE(args[0].IsClip());
  EXPECT_EQ(args[1].AsInt(), 96);
  EXPECT_STREQ(args[2].AsString(), "elevator");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(args[3 + i].AsInt(), (std::array<int, 6>{3, 1, -30, 30, -400, 400}[i]));
  EXPECT_STREQ(args[9].AsString(), "rudder");
  EXPECT_EQ(args[15].AsInt(), 380);
  for (int g = 2; g < 6; ++g) {
    EXPECT_STREQ(args[2 + 7 * g].AsString(), "") << g;
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(args[2 + 7 * g + i].IsInt());
  }
}

TEST(FrameRange, InclusiveWithinTheClip) {
  EXPECT_EQ(cli::parse_frame_range("", 10).first, 0);
  EXPECT_EQ(cli::parse_frame_range("", 10).last, 9);
  EXPECT_EQ(cli::parse_frame_range("3:3", 10).last, 3);
  EXPECT_EQ(cli::parse_frame_range("2:9", 10).first, 2);
  for (const char* bad : {"5", "5:", ":5", "-1:3", "4:2", "a:b", "1:2:3", "0:10", " 1:2"})
    EXPECT_THROW(cli::parse_frame_range(bad, 10), cli::UsageError) << bad;
}

TEST(Progress, LineTellsDoneTotalSpeedAndTimeLeft) {
  EXPECT_EQ(cli::Progress::line(120, 600, 2.5), "frame 120 of 600, 48.0 fps, 0:10 left");
  EXPECT_EQ(cli::Progress::line(0, 600, 0.0), "frame 0 of 600");
  EXPECT_EQ(cli::Progress::line(10, 4000, 1.0), "frame 10 of 4000, 10.0 fps, 6:39 left");
}

}  // namespace
