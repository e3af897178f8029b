#include "text/surface_bits.h"

#include <algorithm>
#include <cstring>

namespace text {

PixelRect clip_to_surface(const BitSurface& s, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  PixelRect r{static_cast<int32_t>(std::clamp<int64_t>(left, 0, s.width)),
              static_cast<int32_t>(std::clamp<int64_t>(top, 0, s.height)),
              static_cast<int32_t>(std::clamp<int64_t>(right, 0, s.width)),
              static_cast<int32_t>(std::clamp<int64_t>(bottom, 0, s.height))};
  return r.empty() ? PixelRect{} : r;
}

void clear_bits(const BitSurface& s, const PixelRect& r) {
  if (r.empty()) return;
  const int32_t first = r.left / 8, last = (r.right - 1) / 8;
  const uint8_t head = static_cast<uint8_t>(0xFF >> (r.left % 8));             // pixels from r.left on
  const uint8_t tail = static_cast<uint8_t>(0xFF << (7 - (r.right - 1) % 8));  // pixels up to r.right - 1
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* line = s.bits + static_cast<ptrdiff_t>(y) * s.pitch;
    if (first == last) {
      line[first] &= static_cast<uint8_t>(~(head & tail));
    } else {
      line[first] &= static_cast<uint8_t>(~head);
      std::memset(line + first + 1, 0, static_cast<size_t>(last - first - 1));
      line[last] &= static_cast<uint8_t>(~tail);
    }
  }
}

PixelRect or_glyph(const BitSurface& s, const GlyphBitmap& glyph, int64_t x, int64_t y) {
  const PixelRect box = clip_to_surface(s, x, y, x + glyph.width, y + glyph.rows);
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
      uint8_t* dst = s.bits + static_cast<ptrdiff_t>(y + r) * s.pitch + x / 8;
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
    uint8_t* line = s.bits + static_cast<ptrdiff_t>(line_y) * s.pitch;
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

}  // namespace text
