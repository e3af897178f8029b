// The coverage build: for every frame pixel, how many of its 64 surface pixels
// are text (t) and how many lie near text without being text (h), by the
// asymmetric neighbourhood below. The map holds W x H entries of two bytes,
// (t, h), the top picture line first.
//
// Neighbourhood of pixel (x, y), with c = x + 2 its byte column and b a line
// relative to Y0 = 8y + 12: C(b) is 0xFF when the block's own byte is set,
// L(b) = fill_down of the byte to the left, R(b) = fill_up of the byte to the
// right, F(b) = C | L | R. For j = 0..7,
//   A_j = F(-1-j .. 7) | C(8 .. 14-j) | L(8+j .. 15) | R(14),
// d = sum of bit_count(A_j), h = d - t.
#pragma once

#include <cstdint>

#include "text/surface_layout.h"
#include "text/text_dsp.h"

namespace text {

// The plain rule, pixel by pixel over the whole frame, with the shortcut for
// pixels whose 3 x 24 bytes are all 0. The reference the fast kernel must match.
void build_coverage_reference(const SurfaceView& surface, uint8_t* coverage);

// The frame pixels whose neighbourhood meets a rectangle of surface pixels;
// every other pixel's entry is (0, 0) when the surface is 0 outside it.
PixelRect coverage_region(const PixelRect& surface_rect, int32_t frame_width, int32_t frame_height);

// Builds the entries of the frame pixels in region only, the same values as
// the reference, with the table's region kernel. Needs pitch >= surface_pitch(W).
void build_coverage_region(const SurfaceView& surface, const PixelRect& region, uint8_t* coverage,
                           const TextDsp& dsp = text_dsp());
// The region kernel 16 frame pixels at a time, and 32 (AVX2 only: reach it
// through text_dsp_for, which checks the processor).
void build_coverage_region_16(const SurfaceView& surface, const PixelRect& region, uint8_t* coverage);
void build_coverage_region_32(const SurfaceView& surface, const PixelRect& region, uint8_t* coverage);

// Builds the whole map from a surface that is 0 outside the rectangles of
// drawn (surface pixels), given a map that is (0, 0) outside the rectangles
// of previous (frame pixels, what this returned last time). Returns the
// frame pixels that may now hold coverage, in rectangles that do not overlap.
RectSet build_coverage_fast(const SurfaceView& surface, const RectSet& drawn, const RectSet& previous,
                            uint8_t* coverage, const TextDsp& dsp = text_dsp());

}  // namespace text
