// Where the one-bit text surface of a W x H frame keeps its pixels, and the
// rectangles that the drawing and the coverage build pass to each other.
//
// The surface has 8W + 32 columns and 8H + 32 lines. Frame column x covers
// surface columns 8x + 16 to 8x + 23 (byte column x + 2), frame line y (from
// the top) covers surface lines 8y + 12 to 8y + 19. Lines are stored top-down,
// `pitch` bytes apart; bit 7 of a byte is its leftmost pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace text {

// Half-open rectangle [left, right) x [top, bottom).
struct PixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  bool empty() const { return right <= left || bottom <= top; }
  bool contains(const PixelRect& o) const {
    return o.empty() || (left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom);
  }
  bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool intersects(const PixelRect& o) const { return !intersected(o).empty(); }
  int64_t area() const { return empty() ? 0 : int64_t{right - left} * (bottom - top); }
  PixelRect united(const PixelRect& o) const;
  PixelRect intersected(const PixelRect& o) const;
  bool operator==(const PixelRect&) const = default;
};

// A few rectangles that never overlap: where text was drawn, or which frame
// pixels hold coverage. Texts far apart (gauge labels at the corners of a
// frame) stay apart instead of making one rectangle over the whole frame. A
// rectangle that overlaps others is merged with them into their bounding box;
// when the set is full, a new one joins the member it grows least.
class RectSet {
 public:
  static constexpr int kMaxRects = 16;

  void add(const PixelRect& rect);
  void clear() { count_ = 0; }
  // Drops the members that rect contains.
  void remove_within(const PixelRect& rect);
  bool empty() const { return count_ == 0; }
  int size() const { return count_; }
  const PixelRect* begin() const { return rects_.data(); }
  const PixelRect* end() const { return rects_.data() + count_; }

 private:
  std::array<PixelRect, kMaxRects> rects_{};
  int count_ = 0;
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

}  // namespace text
