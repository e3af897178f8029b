// Solid rectangles of one 32-bit colour word, cut at the frame's edges.
#pragma once

#include <cstdint>

#include "telemetry/frame_view.h"

namespace telemetry {

// The part of r inside the frame; empty (begin == end) when none is.
FrameRect clip_to_frame(const FrameRect& r, int32_t width, int32_t height);

// Writes colour (0xRRGGBB, as one word: blue in the first byte) into every
// pixel of r that lies in the frame. Nothing outside the frame is touched.
void fill_bar(const FrameView& frame, const FrameRect& r, uint32_t colour);

}  // namespace telemetry
