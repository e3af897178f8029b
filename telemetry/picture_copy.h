// Copying a picture into a new frame, leaving out rectangles that are about
// to be painted over anyway: the gauges cover a good part of the frame, and
// the copy is most of a gauge frame's cost.
#pragma once

#include <cstdint>
#include <span>

#include "telemetry/frame_view.h"

namespace telemetry {

// Copies rows x words 32-bit pixels from src (rows src_pitch bytes apart) to
// dst, except the pixels inside any of `skip` (already cut at dst's edges).
void copy_picture_around(const uint8_t* src, int32_t src_pitch, const FrameView& dst,
                         std::span<const FrameRect> skip);

}  // namespace telemetry
