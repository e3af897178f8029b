// The memory drawing context behind the platform-named drawing calls: a
// one-bit surface of the overlay's own, a bold font, the text alignment, and
// the rectangles of surface pixels drawn on since the last clear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "text/drawing_context.h"
#include "text/surface_layout.h"

namespace text {

class BoldFont;
struct BitSurface;

// The largest surface we make: an 8K frame needs about 270 MB.
constexpr int64_t kMaxSurfaceBytes = int64_t{1} << 30;

class DrawingContext {
 public:
  // Null when the frame size is negative, the surface would pass
  // kMaxSurfaceBytes or cannot be allocated, or no bold face can be found.
  static std::unique_ptr<DrawingContext> create(int32_t frame_width, int32_t frame_height, const char* face,
                                                int32_t font_height);
  ~DrawingContext();
  DrawingContext(const DrawingContext&) = delete;
  DrawingContext& operator=(const DrawingContext&) = delete;

  uint8_t* bits() { return bits_.get(); }
  ptrdiff_t pitch() const { return pitch_; }
  int32_t width_pixels() const { return width_pixels_; }
  int32_t height_lines() const { return height_lines_; }
  SurfaceView view() const { return {bits_.get(), pitch_, frame_width_, frame_height_}; }
  BoldFont& font() { return *font_; }

  // Every set surface pixel lies inside one of these rectangles (surface
  // pixels): one a text, merged where they overlap.
  const RectSet& drawn() const { return drawn_; }
  // For whoever sets surface bits directly: adds rect to drawn().
  void mark_drawn(const PixelRect& rect);

  uint32_t set_text_align(uint32_t align);
  uint32_t text_align() const { return align_; }
  // Sets every pixel of rect to 0; a right or bottom edge of 0x7FFF or more
  // reaches the surface's edge, so the usual clear wipes any size of surface.
  void fill_black(const RECT& rect);
  // The text's width: the sum of its characters' advances.
  int64_t text_width(const char* text, int32_t count);
  bool text_out(int32_t x, int32_t y, const char* text, int32_t count);

 private:
  DrawingContext() = default;
  PixelRect clip(int64_t left, int64_t top, int64_t right, int64_t bottom) const;
  void clear_pixels(const PixelRect& rect);
  // The surface's memory, for the kernels of surface_bits.h.
  BitSurface surface() const;

  struct FreeDeleter {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t[], FreeDeleter> bits_;
  ptrdiff_t pitch_ = 0;
  int32_t frame_width_ = 0;
  int32_t frame_height_ = 0;
  int32_t width_pixels_ = 0;
  int32_t height_lines_ = 0;
  std::unique_ptr<BoldFont> font_;
  uint32_t align_ = TA_LEFT;  // the platform's default is TA_TOP | TA_LEFT, i.e. 0
  RectSet drawn_;
};

}  // namespace text
