// The gauge frame's picture and labels: the source picture copied into the
// target, the bars written over it, the deflection labels on the text surface.
#pragma once

#include "telemetry/channel_table.h"
#include "telemetry/frame_view.h"
#include "telemetry/gauge_bars.h"
#include "telemetry/surface_config.h"
#include "text/drawing_context.h"

namespace telemetry {

// Copies source into target and draws every configured surface's bar over
// it; returns the labels, in the order they go onto the text surface. The
// bars are worked out first so that the copy can leave out the pixels they
// cover: the frame comes out the same. Only what both pictures hold is
// copied, so a source of another size cannot overrun the target.
GaugeLabels render_gauges(const PictureView& source, const FrameView& target, const SurfaceTable& surfaces,
                          const ChannelTable& channels);

// Clears the text surface and writes each label's deflection ("%d"),
// centred on its position, on its baseline.
void draw_gauge_labels(text::DrawingContext* dc, const GaugeLabels& labels);

}  // namespace telemetry
