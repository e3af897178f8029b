// The calibration readout: one line per decoded channel, its current offset
// and the extremes seen so far, the numbers a user takes the gauge
// parameters from.
#pragma once

#include <cstdint>

#include "telemetry/channel_table.h"
#include "text/drawing_context.h"

namespace telemetry {

// Clears the text surface and writes "Ch%d: %8d %8d %8d" for channels 1 to
// channel_count, left-aligned at x on the baselines 128 * k (text units).
// The count is read before every line; the slot bound only guards the table.
void draw_calibration_readout(text::DrawingContext* dc, const ChannelTable& channels, int32_t x);

}  // namespace telemetry
