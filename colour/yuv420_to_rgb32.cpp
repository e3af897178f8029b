#include "colour/yuv420_to_rgb32.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <vector>

#include "colour/colour_dsp.h"

namespace colour {

// The body of every version below: the compiler vectorises it once per target.
static inline __attribute__((always_inline)) void yuv420_to_rgb32_lines(const uint8_t* y, int y_pitch, const uint8_t* u,
                                                                        int u_pitch, const uint8_t* v, int v_pitch,
                                                                        int width, int height, uint8_t* rgb, int pitch,
                                                                        const YuvToRgbWeights& weights, int first,
                                                                        int last) {
  if (last < 0) last = height;
  assert(first % 2 == 0 && first <= last && last <= height);
  assert(weights.shift == 16);
  // Local copies the vectoriser can keep in registers.
  const int ky = weights.y, krv = weights.rv, kgu = weights.gu, kgv = weights.gv, kbu = weights.bu;
  const int y_offset = weights.y_offset;
  constexpr int kRound = 1 << 15;
  // The chroma terms of one chroma row, per pixel, serve both of its lines;
  // the inner loop is then plain lanes the vectoriser can take.
  std::vector<int32_t> terms(static_cast<size_t>(width) * 3);
  int32_t* rt = terms.data();
  int32_t* gt = rt + width;
  int32_t* bt = gt + width;
  for (int line = first; line < last; line += 2) {
    const uint8_t* lu = u + static_cast<ptrdiff_t>(line / 2) * u_pitch;
    const uint8_t* lv = v + static_cast<ptrdiff_t>(line / 2) * v_pitch;
    // Once per chroma sample, written to both of its pixels.
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
      const int cu = lu[i] - 128;
      const int cv = lv[i] - 128;
      const int r = krv * cv + kRound, g = kgu * cu + kgv * cv + kRound, b = kbu * cu + kRound;
      rt[2 * i] = rt[2 * i + 1] = r;
      gt[2 * i] = gt[2 * i + 1] = g;
      bt[2 * i] = bt[2 * i + 1] = b;
    }
    if (width % 2) {
      const int cu = lu[pairs] - 128;
      const int cv = lv[pairs] - 128;
      rt[width - 1] = krv * cv + kRound;
      gt[width - 1] = kgu * cu + kgv * cv + kRound;
      bt[width - 1] = kbu * cu + kRound;
    }
    for (int l = line; l < std::min(line + 2, last); ++l) {
      const uint8_t* ly = y + static_cast<ptrdiff_t>(l) * y_pitch;
      uint8_t* out = rgb + static_cast<ptrdiff_t>(height - 1 - l) * pitch;
      for (int x = 0; x < width; ++x) {
        const int luma = (ly[x] - y_offset) * ky;
        // Arithmetic right shifts; what falls outside 0..255 clamps.
        const uint32_t b = static_cast<uint32_t>(std::clamp((luma + bt[x]) >> 16, 0, 255));
        const uint32_t g = static_cast<uint32_t>(std::clamp((luma + gt[x]) >> 16, 0, 255));
        const uint32_t r = static_cast<uint32_t>(std::clamp((luma + rt[x]) >> 16, 0, 255));
        const uint32_t pixel = b | g << 8 | r << 16;
        std::memcpy(out + 4 * static_cast<ptrdiff_t>(x), &pixel, 4);  // little-endian: B, G, R, 0 in memory
      }
    }
  }
}

void yuv420_to_rgb32_plain(const uint8_t* y, int y_pitch, const uint8_t* u, int u_pitch, const uint8_t* v, int v_pitch,
                           int width, int height, uint8_t* rgb, int pitch, const YuvToRgbWeights& weights, int first,
                           int last) {
  yuv420_to_rgb32_lines(y, y_pitch, u, u_pitch, v, v_pitch, width, height, rgb, pitch, weights, first, last);
}

#if defined(__x86_64__) || defined(__i386__)
// About a quarter faster than the plain version, where the processor has AVX2.
__attribute__((target("avx2"))) void yuv420_to_rgb32_avx2(const uint8_t* y, int y_pitch, const uint8_t* u, int u_pitch,
                                                          const uint8_t* v, int v_pitch, int width, int height,
                                                          uint8_t* rgb, int pitch, const YuvToRgbWeights& weights,
                                                          int first, int last) {
  yuv420_to_rgb32_lines(y, y_pitch, u, u_pitch, v, v_pitch, width, height, rgb, pitch, weights, first, last);
}
#endif

void yuv420_to_rgb32(const uint8_t* y, int y_pitch, const uint8_t* u, int u_pitch, const uint8_t* v, int v_pitch,
                     int width, int height, uint8_t* rgb, int pitch, const YuvToRgbWeights& weights, int first,
                     int last) {
  colour_dsp().yuv420_to_rgb32(y, y_pitch, u, u_pitch, v, v_pitch, width, height, rgb, pitch, weights, first, last);
}

}  // namespace colour
