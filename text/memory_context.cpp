#include "text/memory_context.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "text/bold_font.h"

namespace text {

namespace {

constexpr uint32_t kTaRight = 2;
constexpr uint32_t kTaBottom = 8;

}  // namespace

void DrawingContext::FreeDeleter::operator()(uint8_t* p) const { std::free(p); }

std::unique_ptr<DrawingContext> DrawingContext::create(int32_t frame_width, int32_t frame_height, const char* face,
                                                       int32_t font_height) {
  if (frame_width < 0 || frame_height < 0) return nullptr;
  const int64_t pitch = surface_pitch(frame_width);
  const int64_t lines = surface_height_lines(frame_height);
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

PixelRect DrawingContext::clip(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
  PixelRect r{static_cast<int32_t>(std::clamp<int64_t>(left, 0, width_pixels_)),
              static_cast<int32_t>(std::clamp<int64_t>(top, 0, height_lines_)),
              static_cast<int32_t>(std::clamp<int64_t>(right, 0, width_pixels_)),
              static_cast<int32_t>(std::clamp<int64_t>(bottom, 0, height_lines_))};
  return r.empty() ? PixelRect{} : r;
}

void DrawingContext::mark_drawn(const PixelRect& rect) {
  drawn_.add(clip(rect.left, rect.top, rect.right, rect.bottom));
}

uint32_t DrawingContext::set_text_align(uint32_t align) { return std::exchange(align_, align); }

void DrawingContext::clear_pixels(const PixelRect& rect) {
  // Only what was drawn can be set; the rest is 0 already.
  for (const PixelRect& drawn : drawn_) {
    const PixelRect r = rect.intersected(drawn);
    if (r.empty()) continue;
    const int32_t first = r.left / 8, last = (r.right - 1) / 8;
    const uint8_t head = static_cast<uint8_t>(0xFF >> (r.left % 8));             // pixels from r.left on
    const uint8_t tail = static_cast<uint8_t>(0xFF << (7 - (r.right - 1) % 8));  // pixels up to r.right - 1
    for (int32_t y = r.top; y < r.bottom; ++y) {
      uint8_t* line = bits_.get() + static_cast<ptrdiff_t>(y) * pitch_;
      if (first == last) {
        line[first] &= static_cast<uint8_t>(~(head & tail));
      } else {
        line[first] &= static_cast<uint8_t>(~head);
        std::memset(line + first + 1, 0, static_cast<size_t>(last - first - 1));
        line[last] &= static_cast<uint8_t>(~tail);
      }
    }
  }
  drawn_.remove_within(rect);
}

void DrawingContext::fill_black(const RECT& rect) {
  const int64_t right = rect.right >= 0x7FFF ? int64_t{width_pixels_} : rect.right;
  const int64_t bottom = rect.bottom >= 0x7FFF ? int64_t{height_lines_} : rect.bottom;
  const PixelRect r = clip(rect.left, rect.top, right, bottom);
  if (!r.empty()) clear_pixels(r);
}

int64_t DrawingContext::text_width(const char* text, int32_t count) {
  int64_t width = 0;
  for (int32_t i = 0; i < count; ++i) width += font_->glyph(static_cast<uint8_t>(text[i])).advance;
  return width;
}

PixelRect DrawingContext::or_glyph(const GlyphBitmap& glyph, int64_t x, int64_t y) {
  const PixelRect box = clip(x, y, x + glyph.width, y + glyph.rows);
  if (box.empty()) return box;
  if (box.left == x && box.top == y && box.right == x + glyph.width && box.bottom == y + glyph.rows) {
    // Wholly inside (the usual case): each glyph line goes in by 8-byte
    // words, shifted into place with the bits that spill carried on to the
    // next word. A word reaches at most 8 bytes past the glyph's last byte,
    // which the line's padding holds.
    static_assert(kSurfaceLinePadding >= 8);
    const int shift = static_cast<int>(x % 8);
    for (int32_t r = 0; r < glyph.rows; ++r) {
      const uint8_t* src = glyph.bits.data() + static_cast<size_t>(r) * static_cast<size_t>(glyph.pitch);
      uint8_t* dst = bits_.get() + static_cast<ptrdiff_t>(y + r) * pitch_ + x / 8;
      uint64_t carry = 0;
      int32_t i = 0;
      for (; i < glyph.pitch; i += 8) {
        const int n = std::min(8, glyph.pitch - i);
        uint64_t v, d;
        std::memcpy(&v, src + i, 8);
        v = __builtin_bswap64(v);  // leftmost pixel in bit 63
        if (n < 8) v &= ~uint64_t{0} << (64 - 8 * n);
        const uint64_t out = (v >> shift) | carry;
        carry = shift != 0 ? v << (64 - shift) : 0;
        std::memcpy(&d, dst + i, 8);
        d |= __builtin_bswap64(out);
        std::memcpy(dst + i, &d, 8);
      }
      if (carry != 0) dst[i] |= static_cast<uint8_t>(carry >> 56);
    }
    return box;
  }
  for (int32_t line_y = box.top; line_y < box.bottom; ++line_y) {
    const uint8_t* src = glyph.bits.data() + static_cast<size_t>(line_y - y) * static_cast<size_t>(glyph.pitch);
    uint8_t* line = bits_.get() + static_cast<ptrdiff_t>(line_y) * pitch_;
    for (int32_t i = 0; i < glyph.pitch; ++i) {
      const int64_t px = x + 8 * int64_t{i};  // surface column of the byte's leftmost pixel
      if (px + 8 <= box.left || px >= box.right) continue;
      uint32_t v = src[i];
      if (px < box.left) v &= 0xFFu >> (box.left - px);
      if (px + 8 > box.right) v &= (0xFFu << (8 - (box.right - px))) & 0xFFu;
      if (v == 0) continue;
      const int64_t q = px >= 0 ? px / 8 : -((-px + 7) / 8);
      const int shift = static_cast<int>(px - 8 * q);
      // The clipping above keeps every set bit inside the line.
      if ((v >> shift) != 0) line[q] |= static_cast<uint8_t>(v >> shift);
      if (shift != 0 && ((v << (8 - shift)) & 0xFFu) != 0) line[q + 1] |= static_cast<uint8_t>(v << (8 - shift));
    }
  }
  return box;
}

bool DrawingContext::text_out(int32_t x, int32_t y, const char* text, int32_t count) {
  if (text == nullptr || count < 0) return false;
  if (count == 0) return true;
  const int64_t width = text_width(text, count);
  int64_t left = x;
  if ((align_ & TA_CENTER) == TA_CENTER) {
    left = x - width / 2;
  } else if ((align_ & TA_CENTER) == kTaRight) {
    left = x - width;
  }
  const int64_t ascent = font_->ascent(), descent = font_->descent();
  int64_t baseline = y + ascent;  // TA_TOP: y is the top of the cells
  if ((align_ & TA_BASELINE) == TA_BASELINE) {
    baseline = y;
  } else if ((align_ & TA_BASELINE) == kTaBottom) {
    baseline = y - descent;
  }
  // Opaque cells: the whole run of cells goes to 0 first, then the glyphs are set.
  clear_pixels(clip(left, baseline - ascent, left + width, baseline + descent));
  int64_t pen = left;
  PixelRect ink;
  for (int32_t i = 0; i < count; ++i) {
    const GlyphBitmap& g = font_->glyph(static_cast<uint8_t>(text[i]));
    if (!g.bits.empty()) ink = ink.united(or_glyph(g, pen + g.left, baseline - g.top));
    pen += g.advance;
  }
  drawn_.add(ink);
  return true;
}

// The platform-named calls.

namespace {
const int kBlackBrush = 0;
}  // namespace

HBRUSH GetStockObject(StockObject which) { return which == BLACK_BRUSH ? &kBlackBrush : nullptr; }

uint32_t SetTextAlign(DrawingContext* dc, uint32_t align) { return dc != nullptr ? dc->set_text_align(align) : 0; }

int FillRect(DrawingContext* dc, const RECT* rect, HBRUSH brush) {
  if (dc == nullptr || rect == nullptr || brush != &kBlackBrush) return 0;
  dc->fill_black(*rect);
  return 1;
}

bool TextOutA(DrawingContext* dc, int32_t x, int32_t y, const char* text, int32_t count) {
  return dc != nullptr && dc->text_out(x, y, text, count);
}

// Drawing is synchronous: everything is in the surface's memory already.
bool GdiFlush() { return true; }

}  // namespace text
