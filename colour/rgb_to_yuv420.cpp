#include "colour/rgb_to_yuv420.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "colour/colour_dsp.h"

namespace colour {

namespace {

constexpr int kHalf = 1 << 14;

inline uint8_t luma(const uint8_t* p, const RgbToYuvWeights& w, int offset) {
  return static_cast<uint8_t>(std::clamp((w.yr * p[2] + w.yg * p[1] + w.yb * p[0] + offset) >> 15, 0, 255));
}

// Sums of four pixels: the weights times the sum, shifted two more bits.
// Limited range stays within 16..240; full range can round past 255.
inline uint8_t chroma(int r, int g, int b, int kr, int kg, int kb) {
  return static_cast<uint8_t>(std::clamp((kr * r + kg * g + kb * b + (128 << 17) + (1 << 16)) >> 17, 0, 255));
}

}  // namespace

// The body of every version below: the compiler vectorises it once per target.
static inline __attribute__((always_inline)) void rgb32_to_yuv420_lines(const uint8_t* rgb, int pitch, int width,
                                                                        int height, const Yuv420Planes& out,
                                                                        const RgbToYuvWeights& weights, int first,
                                                                        int last) {
  if (last < 0) last = height;
  assert(first % 2 == 0 && first <= last && last <= height);
  const RgbToYuvWeights w = weights;  // a local copy the vectoriser can keep in registers
  const int offset = (w.y_offset << 15) + kHalf;
  if (first >= last) return;
  // Bottom line first: the RGB32 picture is read in memory order, which the
  // processor's prefetching follows best.
  for (int y = first + (last - first - 1) / 2 * 2; y >= first; y -= 2) {
    const int y2 = std::min(y + 1, height - 1);
    // Line y of the picture is row height - 1 - y in memory.
    const uint8_t* top = rgb + static_cast<ptrdiff_t>(height - 1 - y) * pitch;
    const uint8_t* bottom = rgb + static_cast<ptrdiff_t>(height - 1 - y2) * pitch;
    uint8_t* ly0 = out.y + static_cast<ptrdiff_t>(y) * out.y_pitch;
    uint8_t* ly1 = out.y + static_cast<ptrdiff_t>(y2) * out.y_pitch;
    uint8_t* cu = out.u + static_cast<ptrdiff_t>(y / 2) * out.u_pitch;
    uint8_t* cv = out.v + static_cast<ptrdiff_t>(y / 2) * out.v_pitch;
    for (int x = 0; x < width; ++x) ly0[x] = luma(top + 4 * x, w, offset);
    if (y2 != y)
      for (int x = 0; x < width; ++x) ly1[x] = luma(bottom + 4 * x, w, offset);
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
      const uint8_t* a = top + 8 * i;
      const uint8_t* b = bottom + 8 * i;
      const int r = a[2] + a[6] + b[2] + b[6];
      const int g = a[1] + a[5] + b[1] + b[5];
      const int bl = a[0] + a[4] + b[0] + b[4];
      cu[i] = chroma(r, g, bl, w.ur, w.ug, w.ub);
      cv[i] = chroma(r, g, bl, w.vr, w.vg, w.vb);
    }
    if (width % 2) {
      const uint8_t* a = top + 4 * (width - 1);
      const uint8_t* b = bottom + 4 * (width - 1);
      const int r = 2 * (a[2] + b[2]), g = 2 * (a[1] + b[1]), bl = 2 * (a[0] + b[0]);
      cu[pairs] = chroma(r, g, bl, w.ur, w.ug, w.ub);
      cv[pairs] = chroma(r, g, bl, w.vr, w.vg, w.vb);
    }
  }
}

void rgb32_to_yuv420_plain(const uint8_t* rgb, int pitch, int width, int height, const Yuv420Planes& out,
                           const RgbToYuvWeights& weights, int first, int last) {
  rgb32_to_yuv420_lines(rgb, pitch, width, height, out, weights, first, last);
}

#if defined(__x86_64__) || defined(__i386__)
// About a quarter faster than the plain version, where the processor has AVX2.
__attribute__((target("avx2"))) void rgb32_to_yuv420_avx2(const uint8_t* rgb, int pitch, int width, int height,
                                                          const Yuv420Planes& out, const RgbToYuvWeights& weights,
                                                          int first, int last) {
  rgb32_to_yuv420_lines(rgb, pitch, width, height, out, weights, first, last);
}
#endif

void rgb32_to_yuv420(const uint8_t* rgb, int pitch, int width, int height, const Yuv420Planes& out,
                     const RgbToYuvWeights& weights, int first, int last) {
  colour_dsp().rgb32_to_yuv420(rgb, pitch, width, height, out, weights, first, last);
}

}  // namespace colour
