/*
 * Checks the gauge bars pixel by pixel against rectangles worked out by hand, together with the
 * label values and positions that the drawing returns. The tests build a surface table, lay it out
 * for the example frame and draw into a frame whose surroundings are guarded. Pixels outside the
 * expected bar must still hold the frame's position-dependent pattern, so a bar that is too long,
 * misplaced or unclipped is noticed. Rectangles are given as rows, then columns, with the end
 * excluded.
 */
#include "telemetry/gauge_bars.h"

#include <gtest/gtest.h>

#include <climits>

#include "gauge_example.h"
#include "guarded_frame.h"
#include "telemetry/bar_fill.h"
#include "telemetry/gauge_layout.h"

namespace {

using namespace telemetry_test;
using namespace telemetry;
using telemetry::GaugeLabels;
using telemetry::kGreen;
using telemetry::kRed;
using telemetry::FrameRect;

// Checks every pixel: the colour inside the rectangle, the picture's own word
// elsewhere, and nothing written outside the picture.
void expect_only_rect(const GuardedFrame& f, const FrameRect& r, uint32_t colour) {
  ASSERT_TRUE(f.guards_intact());
  int64_t wrong = 0;
  for (int32_t row = 0; row < f.height(); ++row) {
    for (int32_t col = 0; col < f.width(); ++col) {
      const bool inside = row >= r.row_begin && row < r.row_end && col >= r.col_begin && col < r.col_end;
      const uint32_t want = inside ? colour : GuardedFrame::pattern(row, col);
      // The counter goes up on each mismatch, but just the first five are reported, so a misplaced
      // bar does not flood the log.
      if (f.at(row, col) != want && wrong++ < 5) ADD_FAILURE() << "pixel row " << row << " col " << col;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Lays the example out, keeps only `id` configured and draws `value` on it.
GaugeLabels draw_one(GuardedFrame& f, SurfaceTable t, SurfaceId id, int32_t value) {
  // The table is a copy, so the caller's stays as it was. Layout runs while both example surfaces
  // are still configured; channel 0 then switches the others off, which leaves one bar and one
  // label.
  telemetry::lay_out_gauges(t, kExampleW, kExampleH);
  for (int32_t i = 0; i < kSurfaceCount; ++i)
    if (i != id) t[i].channel = 0;
  ChannelTable ch;
  ch.channel_count = -2;  // not consulted: the value is drawn whatever the count
  ch.value[t[id].channel] = value;
  return telemetry::draw_gauge_bars(f.view(), t, ch);
}

struct BarCase {
  const char* name;
  SurfaceId id;
  int32_t value;
  FrameRect rect;  // rows, then columns
  uint32_t colour;
  int32_t deflection;
};

class ExampleBars : public testing::TestWithParam<BarCase> {};

TEST_P(ExampleBars, PixelsAndLabel) {
  const BarCase& c = GetParam();
  GuardedFrame f(kExampleW, kExampleH);
  const GaugeLabels labels = draw_one(f, example_table(), c.id, c.value);
  expect_only_rect(f, c.rect, c.colour);
  ASSERT_EQ(labels.count, 1);
  EXPECT_EQ(labels.items[0].deflection, c.deflection);
  if (c.id == elevator) {
    // Text coordinates are eighths of a pixel. The elevator's columns 308 to 408 give ((308 + 408)
    // * 8 + 8) / 2 = 2868. The position is the same for all values; just the number shown changes.
    EXPECT_EQ(labels.items[0].at.x, 2868);
    EXPECT_EQ(labels.items[0].at.y, 2816);
  } else {
    EXPECT_EQ(labels.items[0].at.x, 2888);
    EXPECT_EQ(labels.items[0].at.y, 1326);
  }
}

// Lengths and labels are proportional and truncated. 400 covers the 195 rows from 223 up to 576 /
// 20 = 28, so 200 covers 97 and starts at row 126, with the label 200 * 30 / 400 = 15. 13 and 14
// both cover 6 rows, but 0.975 is labelled 0 and 1.05 is labelled 1. An offset too small for one
// row gives the one-row zero line, green for either sign.
INSTANTIATE_TEST_SUITE_P(
    WorkedExample, ExampleBars,
    testing::Values(BarCase{"elevator_200", elevator, 200, {126, 223, 308, 408}, kGreen, 15},
                    BarCase{"elevator_400_reaches_h_over_20", elevator, 400, {28, 223, 308, 408}, kGreen, 30},
                    BarCase{"elevator_minus_400", elevator, -400, {223, 354, 308, 408}, kRed, -20},
                    BarCase{"elevator_0", elevator, 0, {223, 224, 308, 408}, kGreen, 0},
                    BarCase{"elevator_1", elevator, 1, {223, 224, 308, 408}, kGreen, 0},
                    BarCase{"elevator_minus_1", elevator, -1, {223, 224, 308, 408}, kGreen, 0},
                    BarCase{"elevator_13_truncates", elevator, 13, {217, 223, 308, 408}, kGreen, 0},
                    BarCase{"elevator_14_truncates", elevator, 14, {217, 223, 308, 408}, kGreen, 1},
                    BarCase{"rudder_250", rudder, 250, {383, 547, 358, 370}, kGreen, 15},
                    BarCase{"rudder_minus_500", rudder, -500, {383, 547, 333, 358}, kRed, -30},
                    BarCase{"rudder_0", rudder, 0, {383, 547, 358, 359}, kGreen, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Beyond the calibrated ends the bars are cut at the frame's edges.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, ExampleBars,
    testing::Values(BarCase{"elevator_far_down", elevator, 100000, {0, 223, 308, 408}, kGreen, 7500},
                    BarCase{"elevator_far_up", elevator, -100000, {223, 576, 308, 408}, kRed, -5000},
                    BarCase{"elevator_int_max", elevator, INT32_MAX, {0, 223, 308, 408}, kGreen, 161061273},
                    BarCase{"elevator_int_min", elevator, INT32_MIN, {223, 576, 308, 408}, kRed, -107374182},
                    BarCase{"rudder_far_right", rudder, 100000, {383, 547, 358, 720}, kGreen, 6000},
                    BarCase{"rudder_far_left", rudder, -100000, {383, 547, 0, 358}, kRed, -6000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GaugeBars, FarOffsetsFromAFarCentreStayDefined) {
  // value - centre needs 33 bits and the scale saturates: the arithmetic
  // stays defined (the sanitizer build checks) and the bar is cut.
  SurfaceTable t = example_table();
  // With this centre the value INT32_MAX has the offset 4294967295, equal to the whole down
  // travel, while the up travel is zero.
  t[elevator].centre = INT32_MIN;
  t[elevator].up_end = INT32_MIN;
  t[elevator].down_end = INT32_MAX;
  GuardedFrame f(kExampleW, kExampleH);
  const GaugeLabels labels = draw_one(f, t, elevator, INT32_MAX);
  expect_only_rect(f, {0, 223, 308, 408}, kGreen);
  EXPECT_GT(labels.items[0].deflection, 0);
}

TEST(GaugeBars, LayoutOfABigFrameDrawnIntoASmallOneStaysInside) {
  for (int32_t value : {400, -400, 0, 100000, -100000}) {
    for (SurfaceId id : {elevator, rudder}) {
      GuardedFrame f(100, 50);
      // draw_one lays out for 720 x 576 whatever the size of f, so both bars lie wholly outside
      // the 100 x 50 frame and clipping has to leave nothing to write.
      draw_one(f, example_table(), id, value);
      EXPECT_TRUE(f.guards_intact()) << "surface " << id << " value " << value;
    }
  }
}

// Swapping the ends and negating the value leaves the ratio of offset to travel unchanged: 200 of
// 400 becomes -200 of -400. Direction therefore comes from the configured ends, not from the sign
// of the value, and both pictures must be identical.
TEST(GaugeBars, ReversedTravelDrawsAsTheNormalOrderDoes) {
  SurfaceTable reversed = example_table();
  std::swap(reversed[elevator].up_end, reversed[elevator].down_end);
  std::swap(reversed[rudder].up_end, reversed[rudder].down_end);
  for (int32_t d : {200, 400, -400, 0, 13, -77, 250, -500}) {
    for (SurfaceId id : {elevator, rudder}) {
      GuardedFrame normal_frame(kExampleW, kExampleH), reversed_frame(kExampleW, kExampleH);
      const GaugeLabels n = draw_one(normal_frame, example_table(), id, d);
      const GaugeLabels r = draw_one(reversed_frame, reversed, id, -d);
      EXPECT_EQ(n.items[0].deflection, r.items[0].deflection) << "offset " << d;
      int64_t differing = 0;
      for (int32_t row = 0; row < kExampleH; ++row)
        for (int32_t col = 0; col < kExampleW; ++col)
          differing += normal_frame.at(row, col) != reversed_frame.at(row, col);
      EXPECT_EQ(differing, 0) << "surface " << id << " offset " << d;
    }
  }
}

struct ZeroSideCase {
  const char* name;
  SurfaceId id;
  int32_t up_end, down_end;  // centre stays 0
  int32_t value;
  FrameRect rect;
  uint32_t colour;
  int32_t deflection;
};

class ZeroDenominator : public testing::TestWithParam<ZeroSideCase> {};

// An end equal to the centre leaves no travel to divide by on that side. The bar falls back to the
// zero line with label 0, while the other side keeps its normal scale.
TEST_P(ZeroDenominator, ShowsTheZeroLineOnThatSideOnly) {
  const ZeroSideCase& c = GetParam();
  SurfaceTable t = example_table();
  t[c.id].up_end = c.up_end;
  t[c.id].down_end = c.down_end;
  GuardedFrame f(kExampleW, kExampleH);
  const GaugeLabels labels = draw_one(f, t, c.id, c.value);
  expect_only_rect(f, c.rect, c.colour);
  EXPECT_EQ(labels.items[0].deflection, c.deflection);
}

// With ends -400 and 0, the value 200 is on the side without travel and gives one green row,
// whereas -400 still gives the full red bar and -20.
INSTANTIATE_TEST_SUITE_P(
    Sides, ZeroDenominator,
    testing::Values(
        ZeroSideCase{"down_end_at_centre_down_offset", elevator, -400, 0, 200, {223, 224, 308, 408}, kGreen, 0},
        ZeroSideCase{"down_end_at_centre_up_offset", elevator, -400, 0, -400, {223, 354, 308, 408}, kRed, -20},
        ZeroSideCase{"up_end_at_centre_up_offset", elevator, 0, 400, -400, {223, 224, 308, 408}, kGreen, 0},
        ZeroSideCase{"up_end_at_centre_zero_offset", elevator, 0, 400, 0, {223, 224, 308, 408}, kGreen, 0},
        ZeroSideCase{"up_end_at_centre_down_offset", elevator, 0, 400, 200, {126, 223, 308, 408}, kGreen, 15},
        ZeroSideCase{"both_ends_at_centre", elevator, 0, 0, -300, {223, 224, 308, 408}, kGreen, 0},
        ZeroSideCase{"rudder_down_end_at_centre", rudder, -500, 0, 250, {383, 547, 358, 359}, kGreen, 0},
        ZeroSideCase{"rudder_up_end_at_centre", rudder, 0, 500, -500, {383, 547, 358, 359}, kGreen, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GaugeBars, NegativeLengthDrawsNoBarNotEvenTheZeroLine) {
  // Both ends below centre: a positive offset is on the down side by the
  // direction test, but its scale points the other way.
  SurfaceTable t = example_table();
  // The travel is now -100, so 200 * 30 / -100 gives the label -60 and a bar length below zero.
  t[elevator].down_end = -100;
  GuardedFrame f(kExampleW, kExampleH);
  const GaugeLabels labels = draw_one(f, t, elevator, 200);
  // The empty rectangle contains no pixel, so the whole frame must keep its pattern and the colour
  // 0 is not used.
  expect_only_rect(f, {}, 0);
  EXPECT_EQ(labels.items[0].deflection, -60);
}

TEST(GaugeBars, AllSixSurfacesInSlotOrderWithRudderLast) {
  SurfaceTable t{};
  for (int32_t i = left_aileron; i <= right_aileron; ++i) t[i] = configured(SurfaceId(i), i + 1, -20, 30, 0, -400, 400);
  t[rudder] = configured(rudder, 1, -30, 30, 0, -500, 500);
  telemetry::lay_out_gauges(t, kExampleW, kExampleH);
  ChannelTable ch;
  for (int32_t k = 1; k <= 6; ++k) ch.value[k] = 200;
  // Channel 1 drives the rudder: 250 is half of its 500 travel, as 200 is half of the others' 400.
  ch.value[1] = 250;
  GuardedFrame f(kExampleW, kExampleH);
  const GaugeLabels labels = telemetry::draw_gauge_bars(f.view(), t, ch);

  ASSERT_EQ(labels.count, 6);
  // The five vertical bars are 100 columns wide and start 136 apart, at 36, 172, 308, 444 and 580.
  // Each label sits at the middle of its bar, in eighths of a pixel.
  const int32_t label_x[5] = {((36 + 136) * 8 + 8) / 2, ((172 + 272) * 8 + 8) / 2, 2868, ((444 + 544) * 8 + 8) / 2,
                              ((580 + 680) * 8 + 8) / 2};
  for (int32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(labels.items[k].at.x, label_x[k]);
    EXPECT_EQ(labels.items[k].deflection, 15);
  }
  EXPECT_EQ(labels.items[5].at.x, 2888);

  ASSERT_TRUE(f.guards_intact());
  for (int32_t row = 0; row < kExampleH; ++row) {
    for (int32_t col = 0; col < kExampleW; ++col) {
      // Column 140 is 104 past the first start and so falls in a gap. Left of column 36 the
      // remainder is negative and would pass the first test, hence the lower bound.
      const bool in_slot = ((col - 36) % 136 < 100 && col >= 36 && col < 680);
      const bool vertical = in_slot && row >= 126 && row < 223;
      const bool rudder_bar = row >= 383 && row < 547 && col >= 358 && col < 370;
      const uint32_t want = vertical || rudder_bar ? kGreen : GuardedFrame::pattern(row, col);
      ASSERT_EQ(f.at(row, col), want) << "row " << row << " col " << col;
    }
  }
}

TEST(BarFill, ClipsOnceToTheFrame) {
  // The frame size is passed as width, then height: rows -5 to 3 are cut to 0 to 2, and columns
  // 700 to 900 to 700 to 720.
  const FrameRect c = telemetry::clip_to_frame({-5, 3, 700, 900}, 720, 2);
  EXPECT_EQ(c.row_begin, 0);
  EXPECT_EQ(c.row_end, 2);
  EXPECT_EQ(c.col_begin, 700);
  EXPECT_EQ(c.col_end, 720);
  // A rectangle whose end precedes its begin must come out empty, not with a negative length.
  const FrameRect empty = telemetry::clip_to_frame({10, 5, 0, 4}, 720, 576);
  EXPECT_EQ(empty.row_begin, empty.row_end);
}

TEST(BarFill, WritesWholeWordsBlueFirst) {
  GuardedFrame f(4, 2);
  // Covers row 1, columns 1 and 2. The neighbours in the next column and the row above must stay
  // as they were.
  telemetry::fill_bar(f.view(), {1, 2, 1, 3}, kRed);
  EXPECT_EQ(f.at(1, 1), 0xFF0000u);
  EXPECT_EQ(f.at(1, 2), 0xFF0000u);
  EXPECT_EQ(f.at(1, 3), GuardedFrame::pattern(1, 3));
  EXPECT_EQ(f.at(0, 1), GuardedFrame::pattern(0, 1));
  EXPECT_TRUE(f.guards_intact());
}

}  // namespace
