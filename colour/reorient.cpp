#include "colour/reorient.h"

#include <cassert>
#include <cstring>

namespace colour {

void reorient_rgb32(const uint8_t* from, int64_t from_pitch, int32_t width, int32_t height,
                    const base::DisplayOrientation& o, uint8_t* to, int64_t to_pitch) {
  assert(width >= 0 && height >= 0);
  const base::PictureSize stored{width, height};
  const base::PictureSize shown = o.displayed_size(stored);
  // Moving one displayed pixel to the right moves (inv.xx, inv.yx) in the
  // stored picture, whose rows run bottom line first.
  const base::DisplayOrientation inv = o.inverse();
  const int64_t step = int64_t{4} * inv.xx - int64_t{inv.yx} * from_pitch;
  if (step == 4) {
    for (int32_t y = 0; y < shown.height; ++y) {
      const base::PixelPoint s = o.to_stored(base::PixelPoint{0, y}, stored);
      std::memcpy(to + int64_t{shown.height - 1 - y} * to_pitch,
                  from + int64_t{height - 1 - s.y} * from_pitch + int64_t{4} * s.x, static_cast<size_t>(shown.width) * 4);
    }
    return;
  }
  // A turn reads down the stored columns: in tiles, the rows a tile reads
  // stay in the cache while it is written.
  constexpr int32_t kTile = 32;
  for (int32_t ty = 0; ty < shown.height; ty += kTile) {
    const int32_t y_end = ty + kTile < shown.height ? ty + kTile : shown.height;
    for (int32_t tx = 0; tx < shown.width; tx += kTile) {
      const int32_t x_end = tx + kTile < shown.width ? tx + kTile : shown.width;
      for (int32_t y = ty; y < y_end; ++y) {
        const base::PixelPoint s = o.to_stored(base::PixelPoint{tx, y}, stored);
        const uint8_t* src = from + int64_t{height - 1 - s.y} * from_pitch + int64_t{4} * s.x;
        uint8_t* dst = to + int64_t{shown.height - 1 - y} * to_pitch + int64_t{4} * tx;
        for (int32_t x = tx; x < x_end; ++x, src += step, dst += 4) std::memcpy(dst, src, 4);
      }
    }
  }
}

}  // namespace colour
