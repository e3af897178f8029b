/*
 * Keeps a one-bit surface with its font and draws opaque text on it, together with a set of
 * rectangles that covers the set pixels. A text is measured and placed, its cells are cleared, its
 * glyphs are ORed in, and the box of their ink joins the set. Clearing walks that set instead of
 * the whole surface, so code that sets bits directly has to call mark_drawn, or a later clear will
 * miss them.
 */
#include "text/memory_context.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "text/bold_font.h"
#include "text/surface_bits.h"
#include "text/text_placement.h"

namespace text {

void DrawingContext::FreeDeleter::operator()(uint8_t* p) const { std::free(p); }

std::unique_ptr<DrawingContext> DrawingContext::create(int32_t frame_width, int32_t frame_height, const char* face,
                                                       int32_t font_height) {
  if (frame_width < 0 || frame_height < 0) return nullptr;
  const int64_t pitch = surface_pitch(frame_width);
  const int64_t lines = surface_height_lines(frame_height);
  // Dividing the limit avoids the product, which could overflow 64 bits for extreme sizes. For
  // 1920 x 1080 the pitch is 1968 and lines is 8672, so the bound is 123817. Passing also keeps
  // the 32-bit casts below in range.
  if (pitch > kMaxSurfaceBytes / lines) return nullptr;  // lines >= 32
  std::unique_ptr<DrawingContext> dc(new DrawingContext);
  // Zeroed, so that drawn() may start empty.
  dc->bits_.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(lines), static_cast<size_t>(pitch))));
  if (!dc->bits_) return nullptr;
  dc->pitch_ = static_cast<ptrdiff_t>(pitch);
  dc->frame_width_ = frame_width;
  dc->frame_height_ = frame_height;
  dc->width_pixels_ = static_cast<int32_t>(surface_width_pixels(frame_width));
  dc->height_lines_ = static_cast<int32_t>(lines);
  // No glyph taller than the surface (nor absurdly large on a huge one).
  dc->font_ = BoldFont::open(face, font_height, std::min(dc->height_lines_, int32_t{4096}));
  if (!dc->font_) return nullptr;
  return dc;
}

DrawingContext::~DrawingContext() = default;

BitSurface DrawingContext::surface() const { return {bits_.get(), pitch_, width_pixels_, height_lines_}; }

PixelRect DrawingContext::clip(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
  return clip_to_surface(surface(), left, top, right, bottom);
}

void DrawingContext::mark_drawn(const PixelRect& rect) {
  drawn_.add(clip(rect.left, rect.top, rect.right, rect.bottom));
}

uint32_t DrawingContext::set_text_align(uint32_t align) { return std::exchange(align_, align); }

void DrawingContext::clear_pixels(const PixelRect& rect) {
  // Only what was drawn can be set; the rest is 0 already.
  for (const PixelRect& drawn : drawn_) clear_bits(surface(), rect.intersected(drawn));
  // A member only partly inside rect stays whole: it then covers some zeros, but still encloses
  // every pixel left set.
  drawn_.remove_within(rect);
}

void DrawingContext::fill_black(const RECT& rect) {
  // A frame 4096 wide has 32800 surface columns, so taking 32767 literally would leave the last 33
  // uncleared.
  const int64_t right = rect.right >= 0x7FFF ? int64_t{width_pixels_} : rect.right;
  const int64_t bottom = rect.bottom >= 0x7FFF ? int64_t{height_lines_} : rect.bottom;
  const PixelRect r = clip(rect.left, rect.top, right, bottom);
  if (!r.empty()) clear_pixels(r);
}

int64_t DrawingContext::text_width(const char* text, int32_t count) {
  int64_t width = 0;
  // The cast keeps characters above 127 from becoming negative where char is signed.
  for (int32_t i = 0; i < count; ++i) width += font_->glyph(static_cast<uint8_t>(text[i])).advance;
  return width;
}

bool DrawingContext::text_out(int32_t x, int32_t y, const char* text, int32_t count) {
  if (text == nullptr || count < 0) return false;
  if (count == 0) return true;
  const int64_t width = text_width(text, count);
  const int64_t ascent = font_->ascent(), descent = font_->descent();
  const TextPlacement at = place_text(align_, x, y, width, ascent, descent);
  // Opaque cells: the whole run of cells goes to 0 first, then the glyphs are set.
  clear_pixels(clip(at.left, at.baseline - ascent, at.left + width, at.baseline + descent));
  int64_t pen = at.left;
  PixelRect ink;
  for (int32_t i = 0; i < count; ++i) {
    const GlyphBitmap& g = font_->glyph(static_cast<uint8_t>(text[i]));
    // All cells were cleared beforehand, so a glyph reaching into its neighbour's cell is not cut
    // off. One without bits just moves the pen.
    if (!g.bits.empty()) ink = ink.united(or_glyph(surface(), g, pen + g.left, at.baseline - g.top));
    pen += g.advance;
  }
  // The ink box is recorded, not the cells, because glyphs may reach outside them.
  drawn_.add(ink);
  return true;
}

}  // namespace text
