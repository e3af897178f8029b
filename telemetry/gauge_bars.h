// What each gauge shows for a channel value: its bar (rows, columns, colour),
// the deflection for its label and where the label goes in text units. Bars
// toward down_end are green, toward up_end red; an offset too small for a
// whole pixel shows a green zero line one pixel thick.
#pragma once

#include <array>
#include <cstdint>

#include "telemetry/channel_table.h"
#include "telemetry/frame_view.h"
#include "telemetry/surface_config.h"

namespace telemetry {

constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kRed = 0xFF0000;

struct GaugeBar {
  FrameRect rect;  // not yet cut at the frame's edges
  uint32_t colour = kGreen;
  int32_t deflection = 0;  // in the unit of Cup and Cdown
};

// Text units: x right, y down from the text surface's top-left corner.
struct LabelPosition {
  int32_t x = 0;
  int32_t y = 0;
};

// A side whose denominator is 0 (its end equal to centre) has no scale: an
// offset on that side shows the zero line and the deflection 0.
GaugeBar vertical_bar(const SurfaceConfig& c, int32_t value);
GaugeBar rudder_bar(const SurfaceConfig& c, int32_t value);

// H is the frame's height in rows. Vertical labels are centred on the gauge
// two lines above its zero row; the rudder's on the right of its zero column.
LabelPosition vertical_label_position(const SurfaceConfig& c, int32_t H);
LabelPosition rudder_label_position(const SurfaceConfig& c, int32_t H);

struct GaugeLabel {
  int32_t deflection = 0;
  LabelPosition at;
};

struct GaugeLabels {
  std::array<GaugeLabel, kSurfaceCount> items{};
  int32_t count = 0;
};

// Every configured surface's bar, cut at a frame of width x height, and its
// label: the vertical ones from left_aileron to right_aileron, then the rudder.
struct GaugeBars {
  std::array<GaugeBar, kSurfaceCount> bars{};
  GaugeLabels labels;  // labels.count bars are set
};
GaugeBars gauge_bars(const SurfaceTable& surfaces, const ChannelTable& channels, int32_t width, int32_t height);

// Draws the bar of every configured surface into the frame, the vertical
// ones from left_aileron to right_aileron, then the rudder, each cut at the
// frame's edges, and returns their labels in the same order (the order in
// which they go onto the text surface, where later cells cover earlier ones).
// Surfaces read value[channel] whatever the last decode's count; a channel
// outside the table's slots draws nothing.
GaugeLabels draw_gauge_bars(const FrameView& frame, const SurfaceTable& surfaces, const ChannelTable& channels);

}  // namespace telemetry
