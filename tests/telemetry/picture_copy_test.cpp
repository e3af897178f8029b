/*
 * Tests copy_picture_around against a pixel-by-pixel model: random rectangles are drawn, the copy
 * runs once per round, and inside() then decides for each pixel whether the source or the old
 * target bytes must be there.
 */
#include "telemetry/picture_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using telemetry::FrameView;
using telemetry::FrameRect;

bool inside(const std::vector<FrameRect>& rects, int64_t row, int64_t col) {
  for (const FrameRect& r : rects) {
    if (row >= r.row_begin && row < r.row_end && col >= r.col_begin && col < r.col_end) return true;
  }
  return false;
}

// Every pixel outside the rectangles is the source's, every one inside keeps
// what the target held: overlapping, touching, unordered and empty rectangles.
TEST(PictureCopy, CopiesEverythingButTheSkippedRectangles) {
  // The two pitches differ, so using one picture's pitch for the other would shift the rows.
  const int32_t w = 37, h = 23, src_pitch = 4 * w + 12, dst_pitch = 4 * w + 20;
  std::vector<uint8_t> src(static_cast<size_t>(src_pitch) * h);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);

  std::mt19937 rng(5);
  auto below = [&](int64_t n) { return static_cast<int64_t>(rng() % static_cast<uint32_t>(n)); };
  for (int round = 0; round < 200; ++round) {
    std::vector<FrameRect> rects;
    const int64_t count = below(7);
    for (int64_t k = 0; k < count; ++k) {
      const int64_t r0 = below(h), c0 = below(w);
      // The ends are exclusive and the lengths run from 0 up to the border, so a rectangle can be
      // empty but does not leave the picture.
      rects.push_back({r0, r0 + below(h - r0 + 1), c0, c0 + below(w - c0 + 1)});
    }
    std::vector<uint8_t> dst(static_cast<size_t>(dst_pitch) * h, 0xEE);
    telemetry::copy_picture_around(src.data(), src_pitch, FrameView{dst.data(), dst_pitch, w, h}, rects);
    for (int32_t row = 0; row < h; ++row) {
      for (int32_t col = 0; col < w; ++col) {
        const uint8_t* d = &dst[static_cast<size_t>(row) * dst_pitch + 4 * col];
        const uint8_t* s = &src[static_cast<size_t>(row) * src_pitch + 4 * col];
        if (inside(rects, row, col)) {
          // One byte is enough: a source pixel's first byte is 28k + 1 modulo 256, so it is odd
          // and cannot equal 0xEE.
          ASSERT_EQ(d[0], 0xEE) << round << " " << row << " " << col;
        } else {
          ASSERT_EQ(std::memcmp(d, s, 4), 0) << round << " " << row << " " << col;
        }
      }
      for (int32_t pad = 4 * w; pad < dst_pitch; ++pad) ASSERT_EQ(dst[static_cast<size_t>(row) * dst_pitch + pad], 0xEE);
    }
  }
}

}  // namespace
