// Where the one-bit text surface of a W x H frame keeps its pixels, and the
// rectangles that the drawing and the coverage build pass to each other.
//
// The surface has 8W + 32 columns and 8H + 32 lines. Frame column x covers
// surface columns 8x + 16 to 8x + 23 (byte column x + 2), frame line y (from
// the top) covers surface lines 8y + 12 to 8y + 19. Lines are stored top-down,
// `pitch` bytes apart; bit 7 of a byte is its leftmost pixel.
#pragma once

#include <cstddef>
#include <cstdint>

// Half-open rectangle [left, right) x [top, bottom).
struct PixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  bool empty() const { return right <= left || bottom <= top; }
  bool contains(const PixelRect& o) const {
    return o.empty() || (left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom);
  }
  PixelRect united(const PixelRect& o) const;
  PixelRect intersected(const PixelRect& o) const;
  bool operator==(const PixelRect&) const = default;
};

// The fast coverage kernel reads 32 bytes at byte columns up to W + 33, so
// every line carries this much beyond its W + 4 bytes of pixels; the padding
// is never drawn on and stays 0.
constexpr int32_t kSurfaceLinePadding = 32;

constexpr int64_t surface_width_pixels(int64_t frame_width) { return 8 * frame_width + 32; }
constexpr int64_t surface_height_lines(int64_t frame_height) { return 8 * frame_height + 32; }
// W + 4 bytes of pixels plus the padding, rounded up to 16 bytes.
constexpr int64_t surface_pitch(int64_t frame_width) { return (frame_width + 4 + kSurfaceLinePadding + 15) / 16 * 16; }

// The surface as the coverage build sees it: line s starts at bits + s * pitch.
struct SurfaceView {
  const uint8_t* bits = nullptr;
  ptrdiff_t pitch = 0;
  int32_t frame_width = 0;
  int32_t frame_height = 0;
};
