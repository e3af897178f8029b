#include "media/yuv420_to_rgb32.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <vector>

namespace media {

namespace {

// 16-bit fixed point: 255/219 for luma, and the BT.601 chroma weights times 255/224.
constexpr int kY = 76309;
constexpr int kRv = 104597;
constexpr int kGu = -25675, kGv = -53279;
constexpr int kBu = 132201;
constexpr int kRound = 1 << 15;

}  // namespace

// AVX2 where the machine has it (about a quarter faster), plain SSE2 elsewhere.
__attribute__((target_clones("avx2", "default"))) void yuv420_to_rgb32(const uint8_t* y, int y_pitch, const uint8_t* u,
                                                                       int u_pitch, const uint8_t* v, int v_pitch,
                                                                       int width, int height, uint8_t* rgb, int pitch,
                                                                       int first, int last) {
  if (last < 0) last = height;
  assert(first % 2 == 0 && first <= last && last <= height);
  // The chroma terms of one chroma row, per pixel, serve both of its lines;
  // the inner loop is then plain lanes the vectoriser can take.
  std::vector<int32_t> terms(static_cast<size_t>(width) * 3);
  int32_t* rt = terms.data();
  int32_t* gt = rt + width;
  int32_t* bt = gt + width;
  for (int line = first; line < last; line += 2) {
    const uint8_t* lu = u + static_cast<ptrdiff_t>(line / 2) * u_pitch;
    const uint8_t* lv = v + static_cast<ptrdiff_t>(line / 2) * v_pitch;
    for (int x = 0; x < width; ++x) {
      const int cu = lu[x / 2] - 128;
      const int cv = lv[x / 2] - 128;
      rt[x] = kRv * cv + kRound;
      gt[x] = kGu * cu + kGv * cv + kRound;
      bt[x] = kBu * cu + kRound;
    }
    for (int l = line; l < std::min(line + 2, last); ++l) {
      const uint8_t* ly = y + static_cast<ptrdiff_t>(l) * y_pitch;
      uint8_t* out = rgb + static_cast<ptrdiff_t>(height - 1 - l) * pitch;
      for (int x = 0; x < width; ++x) {
        const int luma = (ly[x] - 16) * kY;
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

}  // namespace media
