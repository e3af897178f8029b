#include "colour/alpha_recovery.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "colour/pixel_words.h"

namespace colour {

namespace {

// The alpha that one channel measures: 255 - (over white - over black). A
// blend never makes the white render darker than the black one, but a
// render that does is taken as opaque rather than wrapped.
int channel_alpha(int black, int white) { return std::clamp(255 - (white - black), 0, 255); }

}  // namespace

void recover_alpha_row(const uint8_t* over_black, const uint8_t* over_white, uint8_t* out, int width) {
  assert(width >= 0);
  for (int x = 0; x < width; ++x) {
    const uint32_t b = load_pixel(over_black + 4 * x) & kColourBits;
    const uint32_t w = load_pixel(over_white + 4 * x) & kColourBits;
    if (b == 0 && w == kColourBits) {  // untouched: most of a frame
      store_pixel(out + 4 * x, 0);
      continue;
    }
    if (b == w) {  // drawn as a whole word, as the bars are
      store_pixel(out + 4 * x, b | 0xFF000000u);
      continue;
    }
    int a[3], black[3];
    for (int c = 0; c < 3; ++c) {
      black[c] = static_cast<int>((b >> (8 * c)) & 0xFF);
      a[c] = channel_alpha(black[c], static_cast<int>((w >> (8 * c)) & 0xFF));
    }
    // The blend truncates each channel on its own, so the channels' measures
    // of the one share can differ by a level; the middle one is the share.
    const int alpha = std::max(std::min(a[0], a[1]), std::min(std::max(a[0], a[1]), a[2]));
    if (alpha == 0) {
      store_pixel(out + 4 * x, 0);
      continue;
    }
    uint32_t v = static_cast<uint32_t>(alpha) << 24;
    for (int c = 0; c < 3; ++c) {
      // Straight colour 255 * premultiplied / alpha, rounded; black[c] <= 255
      // and alpha >= 1 keep it in int, and the clamp holds it to a byte where
      // the channels' shares disagreed.
      const int straight = std::min(255, (black[c] * 255 + alpha / 2) / alpha);
      v |= static_cast<uint32_t>(straight) << (8 * c);
    }
    store_pixel(out + 4 * x, v);
  }
}

}  // namespace colour
