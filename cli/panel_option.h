// --panel X,Y,W[xH], --panel-opacity A and --panel-only on the renders, and
// the same from a gauge file's [panel] table: where the module's drawing
// goes (compose/panel_placement.h).
//
// Each of X, Y, W, H is pixels ("120") or a percentage of the picture's
// width (X, W) or height (Y, H) ("2%", "12.5%"); a leading '-' on X or Y
// counts from the right or bottom edge to the panel's own ("-0" is flush).
#pragma once

#include <optional>
#include <string>

#include "compose/panel_placement.h"

namespace CLI {
class App;
}

namespace cli {

struct PanelOptions {
  std::string placement;          // --panel; empty: none given
  std::optional<double> opacity;  // --panel-opacity
  bool only = false;              // --panel-only
};

// A gauge file's [panel]; `where` names it in messages ("FILE:LINE").
struct FilePanel {
  compose::PanelPlacement placement;
  std::optional<double> opacity;
  std::string where;
};

// The panel a render draws, once options and file are merged.
struct Panel {
  compose::PanelPlacement placement;
  double opacity = 1;
  bool only = false;
  std::string named;  // how messages name it: "--panel 2%,60%,35%" or "FILE:LINE: [panel]"
};

// --panel, --panel-opacity, --panel-only.
void add_panel_options(CLI::App& sub, PanelOptions& options);

// One of a panel's numbers; `offset` allows the leading '-' of X and Y.
// Empty when the text is not one.
std::optional<compose::PanelLength> parse_panel_length(const std::string& text, bool offset);

// The placement of --panel's text; UsageError when it is malformed.
compose::PanelPlacement parse_panel(const std::string& text);

// The opacity's fault ("" when it is from 0 to 1), for `named`.
std::string opacity_fault(double opacity, const std::string& named);

// The panel to draw, if any: the options win over the file, the placement
// and the opacity each. UsageError for a malformed --panel, an opacity
// outside 0 to 1, or --panel-opacity or --panel-only without a panel.
std::optional<Panel> chosen_panel(const PanelOptions& given, const std::optional<FilePanel>& file);

// The panel on a picture of the given size; UsageError naming it when it
// cannot be drawn there (no pixels, larger than the picture, wholly outside).
compose::PanelGeometry place_panel(const Panel& panel, int picture_width, int picture_height);

}  // namespace cli
