#include "colour/planar_yuv_to_rgb32.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "colour/colour_dsp.h"

namespace colour {

namespace {

// True when every sum the conversion forms for samples of `depth` bits fits
// 32 bits, which it does up to 12 bits with every matrix and range: the
// lanes are then twice as many as with 64-bit sums, and the results the same.
bool sums_fit_32_bits(const YuvToRgbWeights& w, int depth) {
  const int64_t largest = (int64_t{1} << depth) - 1;
  const int64_t luma = std::max(largest, int64_t{std::abs(w.y_offset)}) * std::abs(int64_t{w.y});
  const int64_t chroma_weight = std::max({std::abs(int64_t{w.rv}), std::abs(int64_t{w.gu}) + std::abs(int64_t{w.gv}),
                                          std::abs(int64_t{w.bu})});
  const int64_t chroma = std::max(largest, int64_t{std::abs(w.c_offset)}) * chroma_weight;
  return luma + chroma + (int64_t{1} << (w.shift - 1)) < (int64_t{1} << 31);
}

}  // namespace

// The body of every version below, for one sample type and one width of
// sums: the compiler vectorises it once per target. Samples above the
// depth's largest value (which no decoder gives) count as the largest, so
// that 32-bit sums cannot overflow.
template <typename Sample, typename Acc>
static inline __attribute__((always_inline)) void planar_lines(const PlanarYuv& in, int width, int height, uint8_t* rgb,
                                                               int pitch, const YuvToRgbWeights& w, int first,
                                                               int last) {
  // Local copies the vectoriser can keep in registers.
  const Acc ky = w.y, krv = w.rv, kgu = w.gu, kgv = w.gv, kbu = w.bu;
  const Acc y_offset = w.y_offset, c_offset = w.c_offset;
  const Acc round = Acc{1} << (w.shift - 1);
  const int shift = w.shift;
  const Sample largest = static_cast<Sample>((1u << in.depth) - 1);
  const int sx = in.chroma_shift_x;
  // The chroma terms of one chroma line, per pixel, serve every line it
  // covers; the pixel loop is then plain lanes.
  std::vector<Acc> terms(static_cast<size_t>(width) * 3);
  Acc* rt = terms.data();
  Acc* gt = rt + width;
  Acc* bt = gt + width;
  for (int line = first; line < last; ++line) {
    const int chroma_line = line >> in.chroma_shift_y;
    if (line == first || chroma_line != ((line - 1) >> in.chroma_shift_y)) {
      const auto* lu = reinterpret_cast<const Sample*>(in.plane[1] + static_cast<ptrdiff_t>(chroma_line) * in.pitch[1]);
      const auto* lv = reinterpret_cast<const Sample*>(in.plane[2] + static_cast<ptrdiff_t>(chroma_line) * in.pitch[2]);
      // Once per chroma sample, written to each pixel it covers.
      const int whole = width >> sx;
      for (int i = 0; i < whole; ++i) {
        const Acc cu = static_cast<Acc>(std::min(lu[i], largest)) - c_offset;
        const Acc cv = static_cast<Acc>(std::min(lv[i], largest)) - c_offset;
        const Acc r = krv * cv + round, g = kgu * cu + kgv * cv + round, b = kbu * cu + round;
        if (sx) {
          rt[2 * i] = rt[2 * i + 1] = r;
          gt[2 * i] = gt[2 * i + 1] = g;
          bt[2 * i] = bt[2 * i + 1] = b;
        } else {
          rt[i] = r;
          gt[i] = g;
          bt[i] = b;
        }
      }
      if (whole << sx != width) {  // the last pixel of an odd width, on a chroma sample of its own
        const Acc cu = static_cast<Acc>(std::min(lu[whole], largest)) - c_offset;
        const Acc cv = static_cast<Acc>(std::min(lv[whole], largest)) - c_offset;
        rt[width - 1] = krv * cv + round;
        gt[width - 1] = kgu * cu + kgv * cv + round;
        bt[width - 1] = kbu * cu + round;
      }
    }
    const auto* ly = reinterpret_cast<const Sample*>(in.plane[0] + static_cast<ptrdiff_t>(line) * in.pitch[0]);
    uint8_t* out = rgb + static_cast<ptrdiff_t>(height - 1 - line) * pitch;
    for (int x = 0; x < width; ++x) {
      const Acc luma = (static_cast<Acc>(std::min(ly[x], largest)) - y_offset) * ky;
      // Arithmetic right shifts; what falls outside 0..255 clamps.
      const auto b = static_cast<uint32_t>(std::clamp<Acc>((luma + bt[x]) >> shift, 0, 255));
      const auto g = static_cast<uint32_t>(std::clamp<Acc>((luma + gt[x]) >> shift, 0, 255));
      const auto r = static_cast<uint32_t>(std::clamp<Acc>((luma + rt[x]) >> shift, 0, 255));
      const uint32_t pixel = b | g << 8 | r << 16;
      std::memcpy(out + 4 * static_cast<ptrdiff_t>(x), &pixel, 4);  // little-endian: B, G, R, 0 in memory
    }
  }
}

// The sample type and the width of the sums, for one target.
static inline __attribute__((always_inline)) void planar_dispatch(const PlanarYuv& in, int width, int height,
                                                                  uint8_t* rgb, int pitch, const YuvToRgbWeights& w,
                                                                  int first, int last) {
  if (in.depth == 8)
    planar_lines<uint8_t, int32_t>(in, width, height, rgb, pitch, w, first, last);
  else if (sums_fit_32_bits(w, in.depth))
    planar_lines<uint16_t, int32_t>(in, width, height, rgb, pitch, w, first, last);
  else
    planar_lines<uint16_t, int64_t>(in, width, height, rgb, pitch, w, first, last);
}

void planar_yuv_to_rgb32_plain(const PlanarYuv& in, int width, int height, uint8_t* rgb, int pitch,
                               const YuvToRgbWeights& weights, int first, int last) {
  planar_dispatch(in, width, height, rgb, pitch, weights, first, last);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void planar_yuv_to_rgb32_avx2(const PlanarYuv& in, int width, int height,
                                                              uint8_t* rgb, int pitch, const YuvToRgbWeights& weights,
                                                              int first, int last) {
  planar_dispatch(in, width, height, rgb, pitch, weights, first, last);
}
#endif

void planar_yuv_to_rgb32(const PlanarYuv& in, int width, int height, uint8_t* rgb, int pitch,
                         const YuvToRgbWeights& weights, int first, int last) {
  if (last < 0) last = height;
  assert(in.depth >= 8 && in.depth <= 16 && weights.shift == 16 + in.depth - 8);
  assert(in.chroma_shift_x >= 0 && in.chroma_shift_x <= 1 && in.chroma_shift_y >= 0 && in.chroma_shift_y <= 1);
  assert(first % (1 << in.chroma_shift_y) == 0 && first <= last && last <= height);
  colour_dsp().planar_yuv_to_rgb32(in, width, height, rgb, pitch, weights, first, last);
}

}  // namespace colour
