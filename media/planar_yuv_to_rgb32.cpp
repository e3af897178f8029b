/*
 * Turns planar YUV of 8 to 16 bits into RGB32 with fixed-point integers, for the lines from
 * `first` up to but not including `last`. The entry point checks the layout and picks the sample
 * width; the template works out the chroma share of each colour per chroma line and adds the luma
 * per pixel. Calls share no state and write the rows of their own lines alone, so separate bands
 * can run at once.
 */
#include "media/planar_yuv_to_rgb32.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <vector>

namespace media {

namespace {

template <typename Sample>
void convert(const PlanarYuv& in, int width, int height, uint8_t* rgb, int pitch, const YuvToRgbWeights& w, int first,
             int last) {
  // 16-bit samples times 17-bit weights need 64 bits; 8-bit ones fit in 32.
  using Acc = std::conditional_t<sizeof(Sample) == 1, int32_t, int64_t>;
  // Half the divisor, to round to nearest: at 8 bits the shift is 16 and this is 32768.
  const Acc round = Acc{1} << (w.shift - 1);
  std::vector<Acc> terms(static_cast<size_t>(width) * 3);
  Acc* rt = terms.data();
  Acc* gt = rt + width;
  Acc* bt = gt + width;
  const int sx = in.chroma_shift_x;
  for (int line = first; line < last; ++line) {
    const int chroma_line = line >> in.chroma_shift_y;
    if (line == first || chroma_line != ((line - 1) >> in.chroma_shift_y)) {
      const auto* lu = reinterpret_cast<const Sample*>(in.plane[1] + static_cast<ptrdiff_t>(chroma_line) * in.pitch[1]);
      const auto* lv = reinterpret_cast<const Sample*>(in.plane[2] + static_cast<ptrdiff_t>(chroma_line) * in.pitch[2]);
      for (int x = 0; x < width; ++x) {
        const Acc cu = static_cast<Acc>(lu[x >> sx]) - w.c_offset;
        const Acc cv = static_cast<Acc>(lv[x >> sx]) - w.c_offset;
        // The rounding half is added here, so the pixel loop need not add it again.
        rt[x] = w.rv * cv + round;
        gt[x] = w.gu * cu + w.gv * cv + round;
        bt[x] = w.bu * cu + round;
      }
    }
    const auto* ly = reinterpret_cast<const Sample*>(in.plane[0] + static_cast<ptrdiff_t>(line) * in.pitch[0]);
    uint8_t* out = rgb + static_cast<ptrdiff_t>(height - 1 - line) * pitch;
    for (int x = 0; x < width; ++x) {
      const Acc luma = (static_cast<Acc>(ly[x]) - w.y_offset) * w.y;
      const auto b = static_cast<uint32_t>(std::clamp<Acc>((luma + bt[x]) >> w.shift, 0, 255));
      const auto g = static_cast<uint32_t>(std::clamp<Acc>((luma + gt[x]) >> w.shift, 0, 255));
      const auto r = static_cast<uint32_t>(std::clamp<Acc>((luma + rt[x]) >> w.shift, 0, 255));
      const uint32_t pixel = b | g << 8 | r << 16;
      std::memcpy(out + 4 * static_cast<ptrdiff_t>(x), &pixel, 4);
    }
  }
}

}  // namespace

void planar_yuv_to_rgb32(const PlanarYuv& in, int width, int height, uint8_t* rgb, int pitch,
                         const YuvToRgbWeights& weights, int first, int last) {
  if (last < 0) last = height;
  assert(in.depth >= 8 && in.depth <= 16 && weights.shift == 16 + in.depth - 8);
  assert(in.chroma_shift_x >= 0 && in.chroma_shift_x <= 1 && in.chroma_shift_y >= 0 && in.chroma_shift_y <= 1);
  assert(first % (1 << in.chroma_shift_y) == 0 && first <= last && last <= height);
  if (in.depth == 8)
    convert<uint8_t>(in, width, height, rgb, pitch, weights, first, last);
  else
    convert<uint16_t>(in, width, height, rgb, pitch, weights, first, last);
}

}  // namespace media
