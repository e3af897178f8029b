/*
 * Turns the panel options into a geometry in three steps. parse_panel() reads the text into
 * lengths, chosen_panel() merges the options with a gauge file's panel, and place_panel() fits the
 * result to a picture once its size is known. Bad values end in a UsageError that names the option
 * or the file's line.
 */
#include "cli/panel_option.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

#include "cli/command_errors.h"
#include "cli/synopsis.h"

namespace cli {

namespace {

constexpr const char* kPanelForm =
    "write X,Y,W or X,Y,WxH, each in pixels or with % of the picture (a leading '-' on X or Y counts from the right "
    "or bottom edge), e.g. --panel 2%,-2%,35%";

}  // namespace

void add_panel_options(CLI::App& sub, PanelOptions& o) {
  sub.add_option("--panel", o.placement,
                 "draw on a canvas of W x H pixels (H from the picture's shape when left out) laid over the picture "
                 "with its top-left corner at X,Y; pixels or % of the picture; a leading '-' on X or Y counts from "
                 "the right or bottom edge")
      ->type_name("X,Y,W[xH]")
      ->group(kCommonGroup);
  // Set through a function into an optional, so that chosen_panel() can tell an opacity of 1 that
  // was given from none at all.
  sub.add_option_function<double>(
         "--panel-opacity", [&o](const double& v) { o.opacity = v; },
         "opacity of the panel's drawing, 0 to 1 (default 1)")
      ->type_name("A")
      ->group(kCommonGroup);
  sub.add_flag("--panel-only", o.only, "write the panel's part of the picture alone (.png, for a quick look)")
      ->group(kCommonGroup);
}

// Strips the marks from both ends and reads what is left: "-2%" as an offset sets from_far_edge
// and percent and leaves "2".
std::optional<compose::PanelLength> parse_panel_length(const std::string& text, bool offset) {
  compose::PanelLength length;
  std::string_view rest(text);
  if (offset && !rest.empty() && rest.front() == '-') {
    // The sign is kept as a flag, not in the amount: "-0" would otherwise be the same as "0" and
    // lose its edge.
    length.from_far_edge = true;
    rest.remove_prefix(1);
  }
  if (!rest.empty() && rest.back() == '%') {
    length.percent = true;
    rest.remove_suffix(1);
  }
  // Digits with an optional fraction: no sign, exponent, inf or nan.
  if (rest.empty() || rest.front() == '.' || rest.back() == '.' ||
      rest.find_first_not_of("0123456789.") != std::string_view::npos ||
      rest.find('.') != rest.rfind('.'))
    return std::nullopt;
  // from_chars ignores the locale, so '.' is the decimal point everywhere; a number too large for
  // a double sets ec and is refused.
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), length.amount);
  if (ec != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return length;
}

compose::PanelPlacement parse_panel(const std::string& text) {
  // Throws every time, so the optionals dereferenced further down hold a value by then.
  const auto fail = [&text](const std::string& what) {
    throw UsageError("--panel " + text + ": " + what + "; " + kPanelForm);
  };
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    parts.push_back(text.substr(start, comma - start));
  // What follows the last comma is a part even when empty: "2%,5%," has three parts and fails on
  // W, and an empty text has one.
  parts.push_back(text.substr(start));
  if (parts.size() != 3) fail("it has " + std::to_string(parts.size()) + " part" + (parts.size() == 1 ? "" : "s"));
  compose::PanelPlacement p;
  std::string size = parts[2];
  std::string height;
  if (const size_t x = size.find('x'); x != std::string::npos) {
    height = size.substr(x + 1);
    size = size.substr(0, x);
  }
  const std::optional<compose::PanelLength> x = parse_panel_length(parts[0], true);
  const std::optional<compose::PanelLength> y = parse_panel_length(parts[1], true);
  const std::optional<compose::PanelLength> w = parse_panel_length(size, false);
  if (!x) fail("X '" + parts[0] + "' is not a number of pixels or a percentage");
  if (!y) fail("Y '" + parts[1] + "' is not a number of pixels or a percentage");
  if (!w) fail("W '" + size + "' is not a number of pixels or a percentage");
  p.x = *x;
  p.y = *y;
  p.width = *w;
  // Looks for the 'x' again instead of testing height for emptiness, so that "35%x" is refused and
  // not read as a width alone.
  if (parts[2].find('x') != std::string::npos) {
    const std::optional<compose::PanelLength> h = parse_panel_length(height, false);
    if (!h) fail("H '" + height + "' is not a number of pixels or a percentage");
    p.height = *h;
  }
  return p;
}

std::string opacity_fault(double opacity, const std::string& named) {
  // Written as the accepted range, so that NaN, which fails both comparisons, is reported as a
  // fault.
  if (opacity >= 0 && opacity <= 1) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%g", opacity);
  return named + " " + text + " is not from 0 to 1; 0 draws nothing, 1 (the default) draws it opaque";
}

// The option's opacity is checked first, so a bad value is reported even when there is no panel to
// apply it to.
std::optional<Panel> chosen_panel(const PanelOptions& given, const std::optional<FilePanel>& file) {
  if (given.opacity)
    if (const std::string fault = opacity_fault(*given.opacity, "--panel-opacity"); !fault.empty())
      throw UsageError(fault);
  if (given.placement.empty() && !file) {
    if (given.opacity) throw UsageError("--panel-opacity needs a panel: give --panel X,Y,W[xH] too");
    if (given.only) throw UsageError("--panel-only needs a panel: give --panel X,Y,W[xH] too");
    return std::nullopt;
  }
  Panel panel;
  if (!given.placement.empty()) {
    panel.placement = parse_panel(given.placement);
    panel.named = "--panel " + given.placement;
  } else {
    panel.placement = file->placement;
    panel.named = file->where + ": [panel]";
  }
  // Chosen apart from the placement: with --panel alone, the file's opacity still applies, and 1
  // only when neither gives one.
  panel.opacity = given.opacity ? *given.opacity : file && file->opacity ? *file->opacity : 1.0;
  panel.only = given.only;
  return panel;
}

// The fault is worded by fit_panel(); the panel's name goes in front to show which setting to
// change.
compose::PanelGeometry place_panel(const Panel& panel, int picture_width, int picture_height) {
  compose::PanelFit fit = compose::fit_panel(panel.placement, picture_width, picture_height);
  if (!fit.fault.empty()) throw UsageError(panel.named + ": " + fit.fault);
  return fit.geometry;
}

}  // namespace cli
