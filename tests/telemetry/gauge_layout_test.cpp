/*
 * Checks the integers that lay_out_gauges writes into a surface table, with no frame or text
 * involved. The tests fill a table, lay it out in place and read the geometry fields back. A
 * distance from the centre becomes a bar length as distance x bar_num / den and a printed
 * deflection as distance x defl_num / den, with one set of the three for the down side and one for
 * the up side. Elevator and ailerons share a vertical scale, while the rudder has a horizontal one
 * of its own.
 */
#include "telemetry/gauge_layout.h"

#include <gtest/gtest.h>

#include <climits>

#include "gauge_example.h"

namespace {

using telemetry::lay_out_gauges;
using namespace telemetry_test;
using namespace telemetry;

// The twelve geometry fields, in their declared order.
std::array<int32_t, 12> geometry(const SurfaceConfig& c) {
  // The order matters to the out-of-contract test, which picks the six scale fields as elements 3
  // to 8.
  return {c.col_begin,  c.col_end, c.zero_row,    c.down_bar_num, c.down_den,  c.down_defl_num,
          c.up_bar_num, c.up_den,  c.up_defl_num, c.row_end,      c.row_begin, c.centre_col};
}

// Gives all twelve fields one marker value, so that a field the layout writes stands out
// afterwards.
void mark_geometry(SurfaceConfig& c, int32_t v) {
  c.col_begin = c.col_end = c.zero_row = c.down_bar_num = c.down_den = c.down_defl_num = v;
  c.up_bar_num = c.up_den = c.up_defl_num = c.row_end = c.row_begin = c.centre_col = v;
}

// The worked example's figures, field by field.
TEST(GaugeLayout, WorkedExample) {
  struct Field {
    SurfaceId surface;
    const char* name;
    // A pointer to member lets one loop check any field and still name the one that failed.
    int32_t SurfaceConfig::*field;
    int32_t want;
  };
  // With 195 rows below zero and 131 above, the elevator gets 195 x 30 = 5850 over 30 x 400 =
  // 12000, and 131 x -20 = -2620 over -20 x -400 = 8000. Its deflection numerators are the squares
  // 30 x 30 and -20 x -20. The rudder's denominators are its plain travel, 500 and -500.
  const Field fields[] = {
      {elevator, "col_begin", &SurfaceConfig::col_begin, 308},
      {elevator, "col_end", &SurfaceConfig::col_end, 408},
      {elevator, "zero_row", &SurfaceConfig::zero_row, 223},
      {elevator, "down_bar_num", &SurfaceConfig::down_bar_num, 5850},
      {elevator, "down_den", &SurfaceConfig::down_den, 12000},
      {elevator, "down_defl_num", &SurfaceConfig::down_defl_num, 900},
      {elevator, "up_bar_num", &SurfaceConfig::up_bar_num, -2620},
      {elevator, "up_den", &SurfaceConfig::up_den, 8000},
      {elevator, "up_defl_num", &SurfaceConfig::up_defl_num, 400},
      {rudder, "row_end", &SurfaceConfig::row_end, 547},
      {rudder, "row_begin", &SurfaceConfig::row_begin, 383},
      {rudder, "centre_col", &SurfaceConfig::centre_col, 358},
      {rudder, "down_bar_num", &SurfaceConfig::down_bar_num, 25},
      {rudder, "down_den", &SurfaceConfig::down_den, 500},
      {rudder, "down_defl_num", &SurfaceConfig::down_defl_num, 30},
      {rudder, "up_bar_num", &SurfaceConfig::up_bar_num, -25},
      {rudder, "up_den", &SurfaceConfig::up_den, -500},
      {rudder, "up_defl_num", &SurfaceConfig::up_defl_num, -30},
  };
  SurfaceTable t = example_table();
  lay_out_gauges(t, kExampleW, kExampleH);
  for (const Field& f : fields) {
    EXPECT_EQ(t[f.surface].*f.field, f.want) << (f.surface == rudder ? "rudder " : "elevator ") << f.name;
  }
}

TEST(GaugeLayout, FiveSlotsSideBySide) {
  SurfaceTable t{};
  for (int32_t i = left_aileron; i <= right_aileron; ++i) t[i] = configured(SurfaceId(i), i, -20, 30, 0, -400, 400);
  lay_out_gauges(t, kExampleW, kExampleH);
  // Slots are 100 columns wide with 36 between them, so each starts 136 after the one before.
  const int32_t cols[5][2] = {{36, 136}, {172, 272}, {308, 408}, {444, 544}, {580, 680}};
  for (int32_t i = left_aileron; i <= right_aileron; ++i) {
    EXPECT_EQ(t[i].col_begin, cols[i - 1][0]) << "slot " << i;
    EXPECT_EQ(t[i].col_end, cols[i - 1][1]) << "slot " << i;
    EXPECT_EQ(t[i].zero_row, 223) << "slot " << i;
  }
}

TEST(GaugeLayout, VerticalGaugesShareZeroRowAndScale) {
  // The smaller aileron scales against the elevator's Cdown and Cup.
  SurfaceTable t = example_table();
  t[left_aileron] = configured(left_aileron, 2, -10, 10, 50, -150, 250);
  lay_out_gauges(t, kExampleW, kExampleH);
  const SurfaceConfig& a = t[left_aileron];
  EXPECT_EQ(a.zero_row, 223);
  // The bar numerator takes the aileron's own Cdown of 10, the denominator the elevator's 30 times
  // the aileron's travel of 250 - 50 = 200. At full travel the bar is 200 x 1950 / 6000 = 65 rows,
  // a third of the elevator's 195, as 10 is a third of 30.
  EXPECT_EQ(a.down_bar_num, 195 * 10);
  EXPECT_EQ(a.down_den, 30 * 200);
  EXPECT_EQ(a.down_defl_num, 300);
  // The up side works alike: 326 rows in all less 195 below zero leave 131, and the travel is -150
  // - 50 = -200.
  EXPECT_EQ(a.up_bar_num, (326 - 195) * -10);
  EXPECT_EQ(a.up_den, -20 * -200);
  EXPECT_EQ(a.up_defl_num, 200);
}

TEST(GaugeLayout, ReversedTravelNegatesOnlyTheDenominators) {
  SurfaceTable normal = example_table();
  SurfaceTable reversed = example_table();
  // Swapping the ends turns 30 x 400 into 30 x -400. The numerators depend on deflections and
  // frame size alone, so they must not change.
  std::swap(reversed[elevator].up_end, reversed[elevator].down_end);
  std::swap(reversed[rudder].up_end, reversed[rudder].down_end);
  lay_out_gauges(normal, kExampleW, kExampleH);
  lay_out_gauges(reversed, kExampleW, kExampleH);
  for (SurfaceId id : {elevator, rudder}) {
    SurfaceConfig expect = normal[id];
    expect.up_end = reversed[id].up_end;
    expect.down_end = reversed[id].down_end;
    expect.down_den = -expect.down_den;
    expect.up_den = -expect.up_den;
    EXPECT_EQ(geometry(reversed[id]), geometry(expect)) << "surface " << id;
  }
}

TEST(GaugeLayout, RudderAloneDoesNotDependOnVerticalSurfaces) {
  SurfaceTable both = example_table();
  SurfaceTable alone = example_table();
  alone[elevator].channel = 0;
  // The marker shows that a surface on channel 0 is skipped, not merely laid out with other
  // figures.
  mark_geometry(alone[elevator], 12345);
  lay_out_gauges(both, kExampleW, kExampleH);
  lay_out_gauges(alone, kExampleW, kExampleH);
  EXPECT_EQ(geometry(alone[rudder]), geometry(both[rudder]));
  EXPECT_EQ(alone[elevator].zero_row, 12345);
}

TEST(GaugeLayout, UnconfiguredSurfacesAreLeftAsTheyAre) {
  SurfaceTable t{};
  for (SurfaceConfig& c : t) mark_geometry(c, 12345);
  lay_out_gauges(t, kExampleW, kExampleH);
  for (const SurfaceConfig& c : t) {
    for (int32_t v : geometry(c)) EXPECT_EQ(v, 12345);
  }
}

TEST(GaugeLayout, NarrowFrameGivesGaugesWithoutColumns) {
  SurfaceTable t = example_table();
  // Seven columns are too few for five slots, so the slot width comes out as 0 and the rudder's
  // bar numerators, which scale with it, are 0 too.
  lay_out_gauges(t, 7, kExampleH);
  EXPECT_EQ(t[elevator].col_begin, t[elevator].col_end);
  EXPECT_EQ(t[rudder].down_bar_num, 0);
  EXPECT_EQ(t[rudder].up_bar_num, 0);
}

TEST(GaugeLayout, HugeParametersAreFormedWideAndSaturate) {
  // H x Cdown x 34 needs more than 64 bits here; the down span is still exact.
  SurfaceTable t = example_table();
  t[elevator].Cdown = INT32_MAX;
  t[elevator].down_end = INT32_MAX;
  // With this centre the down travel is INT32_MAX + 2, which no longer fits in 32 bits.
  t[elevator].centre = -2;
  t[rudder] = configured(rudder, kRudderChannel, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN);
  lay_out_gauges(t, kExampleW, kExampleH);
  // Cup is negligible beside such a Cdown, so all 326 rows fall below zero and none are left
  // above, hence the up_bar_num of 0. The 28 is the same margin as in the worked example, 195 + 28
  // = 223.
  EXPECT_EQ(t[elevator].zero_row, 326 + 28);
  EXPECT_EQ(t[elevator].down_bar_num, INT32_MAX);
  EXPECT_EQ(t[elevator].down_den, INT32_MAX);
  EXPECT_EQ(t[elevator].down_defl_num, INT32_MAX);
  // -20 x (-400 + 2) = 7960; saturation on the down side leaves the up side alone.
  EXPECT_EQ(t[elevator].up_den, 7960);  // in range: exact
  EXPECT_EQ(t[elevator].up_bar_num, 0);
  const SurfaceConfig& r = t[rudder];
  EXPECT_EQ(r.down_bar_num, 24);  // (INT32_MAX x 100) / ((2^32 - 1) x 2), formed wide
  EXPECT_EQ(r.up_bar_num, -25);
  // down_end equals the centre, so the down travel is 0. The up travel is 2^32 - 1 and saturates.
  EXPECT_EQ(r.down_den, 0);
  EXPECT_EQ(r.up_den, INT32_MAX);
}

}  // namespace

namespace {

// Deflections the creation refuses (Cup >= 0 or Cdown <= 0): the columns and
// rows as ever, zero scales, and no overflow on the way (the sanitized build
// traps one). Cup just below Cdown put f at about H x 2^31 x 34 / 60.
TEST(GaugeLayout, DeflectionsOutOfContractGiveZeroScales) {
  struct Case {
    int32_t cup, cdown;
  };
  // The cases cover a Cup above 0 or exactly 0, a Cdown of exactly 0, both signs wrong, and both
  // at the lowest value.
  for (const Case c : {Case{INT32_MAX - 1, INT32_MAX}, Case{0, 20}, Case{-20, 0}, Case{5, -5}, Case{INT32_MIN, INT32_MIN}}) {
    SurfaceTable t = example_table();
    t[elevator].Cup = c.cup;
    t[elevator].Cdown = c.cdown;
    t[rudder].Cup = c.cup;
    t[rudder].Cdown = c.cdown;
    SurfaceTable valid = example_table();
    // The largest frame size makes the intermediate products as big as they can get; the valid
    // table is laid out at the same size to supply the columns and rows.
    lay_out_gauges(t, INT32_MAX, INT32_MAX);
    lay_out_gauges(valid, INT32_MAX, INT32_MAX);
    for (SurfaceId id : {elevator, rudder}) {
      const std::array<int32_t, 12> g = geometry(t[id]);
      EXPECT_EQ((std::array<int32_t, 6>{g[3], g[4], g[5], g[6], g[7], g[8]}), (std::array<int32_t, 6>{}))
          << id << " Cup " << c.cup << " Cdown " << c.cdown;
      EXPECT_EQ(t[id].col_begin, valid[id].col_begin);
      EXPECT_EQ(t[id].row_end, valid[id].row_end);
    }
  }
}

}  // namespace
