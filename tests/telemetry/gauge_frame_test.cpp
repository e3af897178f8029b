/*
 * Renders gauge frames through the filter and compares them pixel by pixel with pictures built
 * here from figures known in advance. The fixture's pulse widths are the same for every period, so
 * the rudder reads +250 and the elevator +200 on any frame after 0. An expected picture is a copy
 * of the input with the bars written in and the labels blended by a separate overlay. Bar rows
 * count from the bottom of the picture, label positions from the top.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gauge_example.h"
#include "overlay_fixture.h"
#include "telemetry/gauge_layout.h"
#include "text/text_overlay.h"

namespace {

using namespace telemetry_test;
using namespace telemetry;
using namespace text;

// Rudder (channel 1) at +250, elevator (channel 3) at +200, the rest neutral.
std::vector<int32_t> example_widths(int32_t) { return {1770, 1520, 1720, 1520, 1520, 1520, 1520, 1520}; }

// Ranges are half-open: rows 126 to 223 fill 97 rows, the last of them 222.
struct Bar {
  int32_t row_begin, row_end, col_begin, col_end;
  uint32_t colour;
};
// The position is the middle of the text on its baseline, at eight units to the pixel.
struct Label {
  const char* text;
  int32_t x, y;
};

// The input picture with these bars written in and these labels blended by
// an overlay of our own.
PVideoFrame expected_frame(const OverlayFixture& fx, const std::vector<Bar>& bars, const std::vector<Label>& labels) {
  // Bars go in before the labels, because blending mixes the text with what the frame already
  // holds; bars written later would wipe it out.
  PVideoFrame out = host::copy_frame(*fx.input());
  for (const Bar& b : bars)
    for (int32_t r = b.row_begin; r < b.row_end; ++r)
      for (int32_t c = b.col_begin; c < b.col_end; ++c) set_word(*out, r, c, b.colour);
  if (!labels.empty()) {
    TextOverlay ov(kExampleW, kExampleH, "Arial", 128);
    DrawingContext* dc = ov.GetDC();
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    const RECT all{0, 0, 0x7FFF, 0x7FFF};
    FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
    for (const Label& l : labels) TextOutA(dc, l.x, l.y, l.text, static_cast<int32_t>(std::string(l.text).size()));
    // GDI may batch drawing calls, so they are completed before Apply reads the surface.
    GdiFlush();
    ov.Apply(fx.vi, out, out->GetPitch(), 0xFFFF00, 0x000000);
  }
  return out;
}

// 200 x 5850 / 12000 gives 97 rows in integer division, so the bar reaches from zero row 223 down
// to row 126.
const Bar kElevator200{126, 223, 308, 408, 0x00FF00};
// 250 x 25 / 500 gives 12 columns, so the bar runs right from centre column 358 and stops before
// 370.
const Bar kRudder250{383, 547, 358, 370, 0x00FF00};

struct GaugeFixture : OverlayFixture {
  explicit GaugeFixture(int32_t text_size, SurfaceTable table = example_table())
      : OverlayFixture(kExampleW, kExampleH, text_size, true, example_widths) {
    filter->set_surfaces(std::make_unique<SurfaceTable>(table));
  }
};

TEST(GaugeFrame, LayoutHappensOnTheFirstLaterFrameAskedFor) {
  GaugeFixture fx(128);
  fx.filter->GetFrame(0, &fx.env);
  ASSERT_EQ(fx.filter->layout_done, 0);
  fx.filter->GetFrame(7, &fx.env);
  EXPECT_EQ(fx.filter->layout_done, 1);
  SurfaceTable want = example_table();
  telemetry::lay_out_gauges(want, kExampleW, kExampleH);
  EXPECT_EQ(fx.filter->surfaces->at(elevator).zero_row, want[elevator].zero_row);
  EXPECT_EQ(fx.filter->surfaces->at(elevator).col_begin, want[elevator].col_begin);
  EXPECT_EQ(fx.filter->surfaces->at(rudder).centre_col, want[rudder].centre_col);
  EXPECT_EQ(fx.filter->surfaces->at(rudder).row_begin, want[rudder].row_begin);
}

TEST(GaugeFrame, TextSizeZeroDrawsTheBarsOnly) {
  GaugeFixture fx(0);
  const PVideoFrame out = fx.filter->GetFrame(2, &fx.env);
  EXPECT_EQ(differing_pixels(*out, *expected_frame(fx, {kElevator200, kRudder250}, {})), 0);
}

TEST(GaugeFrame, LabelsAreBlendedOverTheBars) {
  GaugeFixture fx(128);
  const PVideoFrame out = fx.filter->GetFrame(2, &fx.env);
  // Both labels read 15: 200 x 900 / 12000 for the elevator and 250 x 30 / 500 for the rudder.
  const PVideoFrame want = expected_frame(fx, {kElevator200, kRudder250}, {{"15", 2868, 2816}, {"15", 2888, 1326}});
  EXPECT_EQ(differing_pixels(*out, *want), 0);
  // The labels did change the picture: the bars alone are not the answer.
  EXPECT_GT(differing_pixels(*out, *expected_frame(fx, {kElevator200, kRudder250}, {})), 0);
}

TEST(GaugeFrame, TextSizeZeroNeitherClearsNorAppliesTheTextSurface) {
  GaugeFixture fx(0);
  DrawingContext* dc = fx.filter->overlay->GetDC();
  SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  // This text is the probe: applied, it would show in the frame; cleared, it would be missing from
  // the second picture below.
  TextOutA(dc, 800, 800, "XX", 2);
  GdiFlush();
  const PVideoFrame out = fx.filter->GetFrame(2, &fx.env);
  EXPECT_EQ(differing_pixels(*out, *expected_frame(fx, {kElevator200, kRudder250}, {})), 0);
  // What was on the surface is still there.
  PVideoFrame probe = host::copy_frame(*fx.input());
  fx.filter->overlay->Apply(fx.vi, probe, probe->GetPitch(), 0xFFFF00, 0x000000);
  EXPECT_GT(differing_pixels(*probe, *fx.input()), 0);
}

TEST(GaugeFrame, ChannelBeyondTheDecodedCountStillDraws) {
  // The train has 8 channels; channel 10 keeps its starting value 0.
  SurfaceTable t = example_table();
  // Channel 0 means not configured, so only the aileron below is drawn.
  t[rudder].channel = 0;
  t[elevator].channel = 0;
  t[left_aileron] = configured(left_aileron, 10, -20, 30, 0, -400, 400);
  GaugeFixture fx(0, t);
  const PVideoFrame out = fx.filter->GetFrame(3, &fx.env);
  ASSERT_EQ(fx.filter->channels.channel_count, 8);
  // A value of 0 still gives a bar one row high, at zero row 223.
  EXPECT_EQ(differing_pixels(*out, *expected_frame(fx, {{223, 224, 36, 136, 0x00FF00}}, {})), 0);
}

TEST(GaugeFrame, NoSurfaceConfiguredCopiesThePicture) {
  SurfaceTable t{};
  GaugeFixture fx(128, t);
  const PVideoFrame out = fx.filter->GetFrame(2, &fx.env);
  EXPECT_EQ(fx.filter->layout_done, 1);
  EXPECT_EQ(differing_pixels(*out, *fx.input()), 0);
}

}  // namespace
