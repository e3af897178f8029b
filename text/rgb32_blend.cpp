#include "text/rgb32_blend.h"

#include <cassert>
#include <cstring>

void blend_rgb32(const uint8_t* coverage, int32_t frame_width, int32_t frame_height, const PixelRect& region,
                 uint8_t* frame, ptrdiff_t pitch, uint32_t text_colour, uint32_t halo_colour) {
  if (region.empty()) return;
  assert(region.left >= 0 && region.top >= 0 && region.right <= frame_width && region.bottom <= frame_height);
  const uint32_t text[3] = {text_colour & 0xFF, (text_colour >> 8) & 0xFF, (text_colour >> 16) & 0xFF};
  const uint32_t halo[3] = {halo_colour & 0xFF, (halo_colour >> 8) & 0xFF, (halo_colour >> 16) & 0xFF};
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
        for (int ch = 0; ch < 3; ++ch) px[ch] = blend_channel(px[ch], t, h, text[ch], halo[ch]);
      }
      ++x;
    }
  }
}
