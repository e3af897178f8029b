// Kernels on a one-bit surface held as plain memory (bit 7 of a byte its
// leftmost pixel, lines `pitch` bytes apart): cutting rectangles at its
// edges, clearing rectangles of pixels, setting a glyph's pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/bold_font.h"
#include "text/surface_layout.h"

namespace text {

struct BitSurface {
  uint8_t* bits = nullptr;
  ptrdiff_t pitch = 0;  // bytes; each line carries kSurfaceLinePadding bytes past its pixels
  int32_t width = 0;    // pixels
  int32_t height = 0;   // lines
};

// The part of [left, right) x [top, bottom) inside the surface; empty (all
// 0) when none of it is.
PixelRect clip_to_surface(const BitSurface& s, int64_t left, int64_t top, int64_t right, int64_t bottom);

// Sets every pixel of r, which lies inside the surface, to 0.
void clear_bits(const BitSurface& s, const PixelRect& r);

// Sets the glyph's pixels with its top-left corner at (x, y), cut at the
// surface's edges; returns the part of the surface it touched.
PixelRect or_glyph(const BitSurface& s, const GlyphBitmap& glyph, int64_t x, int64_t y);

}  // namespace text
