#include "text/rgb32_blend.h"

#include <cassert>
#include <cstring>

void blend_rgb32(const uint8_t* coverage, int32_t frame_width, int32_t frame_height, const PixelRect& region,
                 uint8_t* frame, ptrdiff_t pitch, uint32_t text_colour, uint32_t halo_colour) {
  if (region.empty()) return;
  assert(region.left >= 0 && region.top >= 0 && region.right <= frame_width && region.bottom <= frame_height);
  // Blue and red go together as two 16-bit lanes of one word, green alone:
  // each lane's sum is at most 64 * 255 < 2^16, so the lanes never carry.
  const uint32_t text_rb = text_colour & 0x00FF00FFu, text_g = (text_colour >> 8) & 0xFFu;
  const uint32_t halo_rb = halo_colour & 0x00FF00FFu, halo_g = (halo_colour >> 8) & 0xFFu;
  for (int32_t r = region.top; r < region.bottom; ++r) {
    const uint8_t* entry = coverage + (static_cast<size_t>(r) * static_cast<size_t>(frame_width)) * 2;
    uint8_t* row = frame + static_cast<ptrdiff_t>(frame_height - 1 - r) * pitch;
    int32_t x = region.left;
    while (x < region.right) {
      // Most entries are (0, 0): step over four at a time.
      if (x + 4 <= region.right) {
        uint64_t four;
        std::memcpy(&four, entry + 2 * static_cast<size_t>(x), 8);
        if (four == 0) {
          x += 4;
          continue;
        }
      }
      const uint32_t t = entry[2 * x];
      const uint32_t h = entry[2 * x + 1];
      if ((t | h) != 0) {
        uint8_t* px = row + 4 * static_cast<ptrdiff_t>(x);
        uint32_t p;
        std::memcpy(&p, px, 4);
        const uint32_t keep = 64 - t - h;
        const uint32_t rb = (((p & 0x00FF00FFu) * keep + t * text_rb + h * halo_rb) >> 6) & 0x00FF00FFu;
        const uint32_t g = ((((p >> 8) & 0xFFu) * keep + t * text_g + h * halo_g) >> 6) & 0xFFu;
        p = (p & 0xFF000000u) | rb | (g << 8);
        std::memcpy(px, &p, 4);
      }
      ++x;
    }
  }
}
