// Where a panel lies: the canvas the module draws on, W x H pixels, and the
// place of its top-left corner in the picture, from the numbers a user gives
// (pixels or percentages; a leading '-' on X or Y counts from the right or
// bottom edge to the panel's own right or bottom edge, as X11 geometry does,
// so -0 is flush with that edge).
//
//   PanelFit fit = fit_panel(placement, 1920, 1080);
//   if (!fit.fault.empty()) ... refuse, saying fit.fault
//   fit.geometry.canvas_width x canvas_height: the module's picture
//   fit.geometry.visible: what of it shows, in picture coordinates
//
// Picture coordinates count lines from the top of the picture.
#pragma once

#include <optional>
#include <string>

namespace compose {

// One number of a panel: pixels, or a percentage of the picture's width (x,
// width) or height (y, height). `amount` is never negative.
struct PanelLength {
  double amount = 0;
  bool percent = false;
  bool from_far_edge = false;  // x and y only: written with a leading '-'
};

struct PanelPlacement {
  PanelLength x, y, width;
  std::optional<PanelLength> height;  // none: the picture's aspect ratio
};

// Columns left .. right - 1, lines top .. bottom - 1.
struct PanelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const PanelRect&) const = default;
};

struct PanelGeometry {
  int picture_width = 0, picture_height = 0;  // the frame the canvas is laid on
  int canvas_width = 0, canvas_height = 0;
  int left = 0, top = 0;  // the canvas's top-left corner in the frame; may lie outside it
  PanelRect visible;      // the canvas's part inside the frame, never empty
};

struct PanelFit {
  PanelGeometry geometry;
  std::string fault;  // what is wrong, as the end of a sentence; empty when the panel fits
};

// Rounded to the nearest pixel; a percentage is of `extent`.
long long panel_pixels(const PanelLength& length, int extent);

// The panel on a picture of the given size. A panel partly outside is
// clipped; one of no pixels, larger than the picture or wholly outside it
// is a fault.
PanelFit fit_panel(const PanelPlacement& placement, int picture_width, int picture_height);

// The same canvas laid on a frame that holds only its visible part.
PanelGeometry cropped_to_panel(const PanelGeometry& geometry);

// The whole frame as its own canvas: what --overlay-only draws without a panel.
PanelGeometry whole_picture(int width, int height);

}  // namespace compose
