#include "compose/panel_blend.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "colour/pixel_words.h"

namespace compose {

namespace {

using colour::kColourBits;
using colour::load_pixel;
using colour::store_pixel;

uint64_t load_pair(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Four pixels from x on that neither render drew on, tested at once: most of
// a canvas lies between the gauges.
bool untouched_four(const uint8_t* over_black, const uint8_t* over_white, int x) {
  constexpr uint64_t kPairColour = 0x00FFFFFF00FFFFFFull;
  const uint64_t black = load_pair(over_black + 4 * x) | load_pair(over_black + 4 * x + 8);
  const uint64_t white = load_pair(over_white + 4 * x) & load_pair(over_white + 4 * x + 8);
  return (black & kPairColour) == 0 && (white & kPairColour) == kPairColour;
}

// One channel of the drawing over picture value p, from its value over
// black and over white (see the header for why this is the module's mix).
int drawn_channel(int black, int white, int p) {
  const int diff = white - black;
  if (diff <= 0) return black;  // opaque; a render darker over white is taken as opaque too
  const int k = std::min((diff + 1) >> 2, 64);
  // diff = 4k - 1 when r < k, 4k when r >= k.
  const int low = diff >= 4 * k ? k : 0;
  const int high = diff >= 4 * k ? 63 : k - 1;
  const int r = std::clamp(255 * ((black + 1) >> 2) - 64 * black, low, high);
  // black <= 255, p k <= 255 * 64 and r <= 63: well inside int.
  return std::min(black + ((p * k + r) >> 6), 255);
}

}  // namespace

int opacity_weight(double opacity) {
  return static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * kOpaque));
}

void lay_drawing_row(const uint8_t* over_black, const uint8_t* over_white, uint8_t* picture, int width, int opacity) {
  assert(width >= 0 && opacity >= 0 && opacity <= kOpaque);
  if (opacity == 0) return;
  for (int x = 0; x < width; ++x) {
    if (x + 4 <= width && untouched_four(over_black, over_white, x)) {
      x += 3;
      continue;
    }
    const uint32_t b = load_pixel(over_black + 4 * x) & kColourBits;
    const uint32_t w = load_pixel(over_white + 4 * x) & kColourBits;
    if (b == 0 && w == kColourBits) continue;  // nothing drawn
    const uint32_t p = load_pixel(picture + 4 * x);
    if (b == w && opacity == kOpaque) {  // a bar: its colour, whatever lies under it
      store_pixel(picture + 4 * x, b | (p & ~kColourBits));
      continue;
    }
    uint32_t v = p & ~kColourBits;
    for (int c = 0; c < 3; ++c) {
      const int pc = static_cast<int>((p >> (8 * c)) & 0xFF);
      int d = b == w ? static_cast<int>((b >> (8 * c)) & 0xFF)
                     : drawn_channel(static_cast<int>((b >> (8 * c)) & 0xFF), static_cast<int>((w >> (8 * c)) & 0xFF), pc);
      // pc, d <= 255 and opacity <= 256: the sum stays below 2^17.
      if (opacity != kOpaque) d = (pc * (kOpaque - opacity) + d * opacity + kOpaque / 2) >> 8;
      v |= static_cast<uint32_t>(d) << (8 * c);
    }
    store_pixel(picture + 4 * x, v);
  }
}

void fade_alpha_row(uint8_t* row, int width, int opacity) {
  assert(width >= 0 && opacity >= 0 && opacity <= kOpaque);
  if (opacity == kOpaque) return;
  for (int x = 0; x < width; ++x) {
    const uint32_t v = load_pixel(row + 4 * x);
    const uint32_t alpha = ((v >> 24) * static_cast<uint32_t>(opacity) + kOpaque / 2) >> 8;
    store_pixel(row + 4 * x, alpha == 0 ? 0 : (v & kColourBits) | alpha << 24);
  }
}

}  // namespace compose
