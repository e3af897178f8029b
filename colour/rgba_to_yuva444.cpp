/*
 * Turns each B, G, R, A pixel into four 10-bit samples, one per plane; no line depends on another,
 * so separate bands can be converted in any order.
 */
#include "colour/rgba_to_yuva444.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

namespace colour {

namespace {

// The weights have 15 fractional bits for 8-bit output; 10 bits keep 13.
constexpr int kShift = 13;
constexpr int kHalf = 1 << (kShift - 1);

inline void put(uint8_t* row, int x, int value) {
  const uint16_t v = static_cast<uint16_t>(std::clamp(value, 0, 1023));
  std::memcpy(row + 2 * x, &v, 2);  // little-endian, as the machine is
}

}  // namespace

void rgba_to_yuva444p10(const uint8_t* rgba, int pitch, int width, int height, const Yuva444Planes& out,
                        const RgbToYuvWeights& weights, int first, int last) {
  if (last < 0) last = height;
  // Unlike the 4:2:0 conversions, first may be odd, as every line has its own chroma.
  assert(first >= 0 && first <= last && last <= height);
  const RgbToYuvWeights w = weights;
  // The 8-bit offsets, 4 times over at 10 bits: (offset << 15) >> 13.
  const int y_offset = (w.y_offset << 15) + kHalf;
  const int c_offset = (128 << 15) + kHalf;
  for (int y = first; y < last; ++y) {
    const uint8_t* src = rgba + static_cast<ptrdiff_t>(height - 1 - y) * pitch;
    uint8_t* ly = out.y + static_cast<ptrdiff_t>(y) * out.y_pitch;
    uint8_t* lu = out.u + static_cast<ptrdiff_t>(y) * out.u_pitch;
    uint8_t* lv = out.v + static_cast<ptrdiff_t>(y) * out.v_pitch;
    uint8_t* la = out.a + static_cast<ptrdiff_t>(y) * out.a_pitch;
    for (int x = 0; x < width; ++x) {
      const int b = src[4 * x], g = src[4 * x + 1], r = src[4 * x + 2], a = src[4 * x + 3];
      // In BT.601 limited range, white sums to 7704339, which shifts down to 940, and black gives
      // 64.
      put(ly, x, (w.yr * r + w.yg * g + w.yb * b + y_offset) >> kShift);
      put(lu, x, (w.ur * r + w.ug * g + w.ub * b + c_offset) >> kShift);
      put(lv, x, (w.vr * r + w.vg * g + w.vb * b + c_offset) >> kShift);
      // The top two bits fill the low end, so 0 stays 0, 128 becomes 514 and full opacity reaches
      // the top of the range.
      put(la, x, (a << 2) | (a >> 6));
    }
  }
}

}  // namespace colour
