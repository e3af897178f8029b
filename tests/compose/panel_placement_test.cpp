// Where a panel lands: pixels, percentages, offsets from the far edges,
// clipping at the picture's edges, and the panels that cannot be drawn.
#include "compose/panel_placement.h"

#include <gtest/gtest.h>

namespace {

using compose::PanelLength;
using compose::PanelPlacement;
using compose::PanelRect;

// The sign becomes the far-edge flag and the value is kept as a magnitude. Zero never sets the
// flag, not even -0.0, so an offset of nothing from the far edge needs far(0).
PanelLength px(double v) { return {v < 0 ? -v : v, false, v < 0}; }
PanelLength pc(double v) { return {v < 0 ? -v : v, true, v < 0}; }
PanelLength far(double v, bool percent = false) { return {v, percent, true}; }

TEST(PanelPlacement, PlacesTheCanvasByPixelsPercentagesAndFarEdges) {
  struct Case {
    const char* what;
    PanelPlacement placement;
    int canvas_width, canvas_height, left, top;
    PanelRect visible;
  };
  // An empty height follows the picture's aspect, taken from the width after rounding: 10.1% of
  // 640 is 64.64, so 65, and 65 * 360 / 640 = 36.56 gives 37, where the unrounded width would give
  // 36. Percentages of x and width refer to 640, those of y and height to 360. A far-edge offset
  // is the gap after the canvas, so 2% from the right with a width of 224 gives 640 - 224 - 13 =
  // 403.
  const Case cases[] = {
      {"pixels, height from the aspect", {px(10), px(20), px(320), {}}, 320, 180, 10, 20, {10, 20, 330, 200}},
      {"percentages", {pc(2), pc(60), pc(35), {}}, 224, 126, 13, 216, {13, 216, 237, 342}},
      {"a height of its own", {px(0), px(0), px(100), px(50)}, 100, 50, 0, 0, {0, 0, 100, 50}},
      {"a height in percent", {px(0), px(0), pc(50), pc(25)}, 320, 90, 0, 0, {0, 0, 320, 90}},
      {"-0 is flush right and bottom", {far(0), far(0), px(100), {}}, 100, 56, 540, 304, {540, 304, 640, 360}},
      {"margins from the far edges", {pc(-2), pc(-2), pc(35), {}}, 224, 126, 403, 227, {403, 227, 627, 353}},
      {"rounded to the nearest pixel", {pc(0.1), pc(0.1), pc(10.1), {}}, 65, 37, 1, 0, {1, 0, 66, 37}},
      {"the whole picture", {px(0), px(0), pc(100), {}}, 640, 360, 0, 0, {0, 0, 640, 360}},
      {"clipped at the right", {px(600), px(10), px(100), px(20)}, 100, 20, 600, 10, {600, 10, 640, 30}},
      {"clipped at the bottom", {px(0), px(350), px(100), px(20)}, 100, 20, 0, 350, {0, 350, 100, 360}},
      {"clipped at the left by a far-edge offset", {far(600), px(0), px(100), px(20)}, 100, 20, -60, 0,
       {0, 0, 40, 20}},
      {"clipped at the top by a far-edge offset", {px(0), far(350), px(100), px(20)}, 100, 20, 0, -10,
       {0, 0, 100, 10}},
  };
  for (const Case& c : cases) {
    const compose::PanelFit fit = compose::fit_panel(c.placement, 640, 360);
    // Stops at the first placement that is refused, as its geometry would mean nothing.
    ASSERT_EQ(fit.fault, "") << c.what;
    const compose::PanelGeometry& g = fit.geometry;
    EXPECT_EQ(g.canvas_width, c.canvas_width) << c.what;
    EXPECT_EQ(g.canvas_height, c.canvas_height) << c.what;
    EXPECT_EQ(g.left, c.left) << c.what;
    EXPECT_EQ(g.top, c.top) << c.what;
    // Clipping shrinks only this rectangle. The canvas keeps its full size and may start at a
    // negative left or top.
    EXPECT_EQ(g.visible, c.visible) << c.what;
    EXPECT_EQ(g.picture_width, 640);
    EXPECT_EQ(g.picture_height, 360);
  }
}

TEST(PanelPlacement, RefusesPanelsOfNoPixelsLargerThanThePictureOrWhollyOutside) {
  struct Case {
    const char* what;
    PanelPlacement placement;
    const char* fault;
  };
  // Sizes are judged after rounding: 0.05% of 640 is 0.32 and becomes 0, and 101% of 360 is 363.6
  // and becomes 364. At x 640 a panel is already outside, as the last column is 639, and an offset
  // of 640 from the right puts a width of 10 at -10, just as far out. The offset of 1e15 is
  // reported as 1000000000, a bound that keeps it within an int.
  const Case cases[] = {
      {"no width", {px(0), px(0), px(0), {}}, "the panel would be 0x0 pixels; give it a width and a height of at least one pixel"},
      {"no height", {px(0), px(0), px(10), px(0)}, "the panel would be 10x0 pixels; give it a width and a height of at least one pixel"},
      {"a percentage that rounds to nothing", {px(0), px(0), pc(0.05), {}}, "the panel would be 0x0 pixels; give it a width and a height of at least one pixel"},
      {"wider than the picture", {px(0), px(0), px(641), px(10)}, "the panel (641x10) is larger than the picture (640x360); give at most its width and height"},
      {"taller than the picture", {px(0), px(0), px(10), pc(101)}, "the panel (10x364) is larger than the picture (640x360); give at most its width and height"},
      {"right of the picture", {px(640), px(0), px(10), px(10)}, "the panel (10x10 at 640,0) lies wholly outside the 640x360 picture; give X and Y inside it (a leading '-' counts from the right or bottom edge)"},
      {"below the picture", {px(0), pc(100), px(10), px(10)}, "the panel (10x10 at 0,360) lies wholly outside the 640x360 picture; give X and Y inside it (a leading '-' counts from the right or bottom edge)"},
      {"left of the picture", {far(640), px(0), px(10), px(10)}, "the panel (10x10 at -10,0) lies wholly outside the 640x360 picture; give X and Y inside it (a leading '-' counts from the right or bottom edge)"},
      {"far beyond", {px(1e15), px(0), px(10), px(10)}, "the panel (10x10 at 1000000000,0) lies wholly outside the 640x360 picture; give X and Y inside it (a leading '-' counts from the right or bottom edge)"},
  };
  // The whole message is compared, so a change to its wording has to be made here as well.
  for (const Case& c : cases) EXPECT_EQ(compose::fit_panel(c.placement, 640, 360).fault, c.fault) << c.what;
}

TEST(PanelPlacement, CroppedToThePanelLaysTheCanvasOnItsVisiblePartAlone) {
  // The canvas starts at 640 - 100 - 600 = -60 and shows from 0,5 to 40,25.
  const compose::PanelFit fit = compose::fit_panel({far(600), px(5), px(100), px(20)}, 640, 360);
  ASSERT_EQ(fit.fault, "");
  const compose::PanelGeometry c = compose::cropped_to_panel(fit.geometry);
  EXPECT_EQ(c.picture_width, 40);
  EXPECT_EQ(c.picture_height, 20);
  // Positions now count from the visible part's corner, which was 0,5: left stays at -60 - 0, and
  // top becomes 5 - 5 = 0.
  EXPECT_EQ(c.left, -60);
  EXPECT_EQ(c.top, 0);
  EXPECT_EQ(c.visible, (PanelRect{0, 0, 40, 20}));
  // The canvas is not cut to the 40 visible columns, so a drawing placed by its size stays where
  // it was.
  EXPECT_EQ(c.canvas_width, 100);
}

}  // namespace
