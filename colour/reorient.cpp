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
  for (int32_t y = 0; y < shown.height; ++y) {
    const base::PixelPoint s = o.to_stored(base::PixelPoint{0, y}, stored);
    const uint8_t* src = from + int64_t{height - 1 - s.y} * from_pitch + int64_t{4} * s.x;
    uint8_t* dst = to + int64_t{shown.height - 1 - y} * to_pitch;
    if (step == 4) {
      std::memcpy(dst, src, static_cast<size_t>(shown.width) * 4);
      continue;
    }
    for (int32_t x = 0; x < shown.width; ++x, src += step) std::memcpy(dst + int64_t{4} * x, src, 4);
  }
}

}  // namespace colour
