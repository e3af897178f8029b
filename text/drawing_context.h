// The drawing calls that the readouts make on the text surface, named as the
// platform names them, on a rasteriser of our own (FreeType glyphs, fontconfig
// faces). The surface is one bit per pixel, bit 7 the leftmost pixel of a byte;
// coordinates are surface pixels, x right and y down from the top-left corner.
#pragma once

#include <cstdint>
#include <memory>

namespace text {

constexpr uint32_t TA_LEFT = 0;
constexpr uint32_t TA_CENTER = 6;
constexpr uint32_t TA_BASELINE = 24;

struct RECT {
  int32_t left, top, right, bottom;
};

enum StockObject { BLACK_BRUSH = 4 };
using HBRUSH = const void*;
HBRUSH GetStockObject(StockObject which);

class DrawingContext;

// Fixes how later texts are placed: y is the baseline; x the left end of the
// text (TA_LEFT) or the middle of its advance width (TA_CENTER).
uint32_t SetTextAlign(DrawingContext* dc, uint32_t align);
// With the black brush: sets every surface pixel inside the rectangle to 0.
int FillRect(DrawingContext* dc, const RECT* rect, HBRUSH brush);
// Draws count single-byte characters at (x, y) in the current font with
// opaque cells: each character's cell is set to 0, then its glyph pixels to 1.
// Anything outside the surface is clipped.
bool TextOutA(DrawingContext* dc, int32_t x, int32_t y, const char* text, int32_t count);
// Everything drawn so far is in the surface's memory afterwards.
bool GdiFlush();
// Formats "%d" and "%Nd" conversions (and "%%") into buf; returns the length
// without the terminator. buf must hold the result and its terminator.
int wsprintfA(char* buf, const char* format, ...);

}  // namespace text
