/*
 * Turns a user's panel numbers into pixel geometry. fit_panel converts the lengths through
 * panel_pixels, tests first the size and then the position in long long, and narrows to int only
 * what has passed. At the first failure it returns a fault text with the geometry only partly
 * filled, so callers must look at the fault before using the geometry.
 */
#include "compose/panel_placement.h"

#include <algorithm>
#include <cmath>

namespace compose {

namespace {

// Far beyond any picture, and far inside a long long and a double's whole numbers.
constexpr double kLargest = 1e9;

std::string size_text(long long w, long long h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

long long panel_pixels(const PanelLength& length, int extent) {
  const double pixels = length.percent ? length.amount * extent / 100.0 : length.amount;
  return std::llround(std::clamp(pixels, -kLargest, kLargest));
}

PanelFit fit_panel(const PanelPlacement& placement, int picture_width, int picture_height) {
  PanelFit fit;
  PanelGeometry& g = fit.geometry;
  g.picture_width = picture_width;
  g.picture_height = picture_height;
  // At 25 percent of a 1920x1080 picture w is 480, and without a height h becomes 480 * 1080 /
  // 1920 = 270. A picture width of 0 then gives h = 0, which the next test refuses, instead of a
  // division by zero.
  const long long w = panel_pixels(placement.width, picture_width);
  // Without a height the canvas has the picture's shape.
  const long long h = placement.height ? panel_pixels(*placement.height, picture_height)
                                       : (picture_width > 0 ? std::llround(static_cast<double>(w) * picture_height /
                                                                           picture_width)
                                                            : 0);
  // Rounding can reach zero: a width of 0.4 pixels becomes 0 and is refused here.
  if (w < 1 || h < 1) {
    fit.fault = "the panel would be " + size_text(w, h) + " pixels; give it a width and a height of at least one pixel";
    return fit;
  }
  if (w > picture_width || h > picture_height) {
    fit.fault = "the panel (" + size_text(w, h) + ") is larger than the picture (" +
                size_text(picture_width, picture_height) + "); give at most its width and height";
    return fit;
  }
  // Both now lie between 1 and the picture's int sizes, so the casts lose nothing.
  g.canvas_width = static_cast<int>(w);
  g.canvas_height = static_cast<int>(h);
  const long long x = panel_pixels(placement.x, picture_width);
  const long long y = panel_pixels(placement.y, picture_height);
  // With picture width 1920 and w = 480, x = 20 from the far edge gives left = 1420 and x = 0
  // gives 1440, flush right. x = 1500 gives -60, a panel partly outside.
  const long long left = placement.x.from_far_edge ? picture_width - w - x : x;
  const long long top = placement.y.from_far_edge ? picture_height - h - y : y;
  // One shared column and line are enough: left + w = 1 still shows column 0, while 0 is refused.
  // This keeps the visible rect from being empty.
  if (left >= picture_width || top >= picture_height || left + w <= 0 || top + h <= 0) {
    fit.fault = "the panel (" + size_text(w, h) + " at " + std::to_string(left) + "," + std::to_string(top) +
                ") lies wholly outside the " + size_text(picture_width, picture_height) +
                " picture; give X and Y inside it (a leading '-' counts from the right or bottom edge)";
    return fit;
  }
  // Inside the picture's range now, so the ints hold.
  g.left = static_cast<int>(left);
  g.top = static_cast<int>(top);
  // left = -60 with w = 480 shows columns 0 to 419, so right is 420.
  g.visible = {std::max(g.left, 0), std::max(g.top, 0), static_cast<int>(std::min<long long>(left + w, picture_width)),
               static_cast<int>(std::min<long long>(top + h, picture_height))};
  return fit;
}

PanelGeometry cropped_to_panel(const PanelGeometry& g) {
  PanelGeometry c = g;
  c.picture_width = g.visible.width();
  c.picture_height = g.visible.height();
  // Zero or negative: a canvas at -60 stays there, so its column 60 still falls on frame column 0,
  // while one at 100 moves to 0.
  c.left = g.left - g.visible.left;
  c.top = g.top - g.visible.top;
  c.visible = {0, 0, c.picture_width, c.picture_height};
  return c;
}

PanelGeometry whole_picture(int width, int height) {
  return {width, height, width, height, 0, 0, {0, 0, width, height}};
}

}  // namespace compose
