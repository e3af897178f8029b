// The overlay's 10-bit 4:4:4 conversion with alpha agrees with swscale's
// accurate one, and keeps alpha's ends exact.
#include "colour/rgba_to_yuva444.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

struct Planes10 {
  int w, h;
  std::vector<uint16_t> y, u, v, a;
  Planes10(int w, int h) : w(w), h(h), y(w * h), u(w * h), v(w * h), a(w * h) {}
  colour::Yuva444Planes view() {
    auto bytes = [](std::vector<uint16_t>& p) { return reinterpret_cast<uint8_t*>(p.data()); };
    return {bytes(y), bytes(u), bytes(v), bytes(a), 2 * w, 2 * w, 2 * w, 2 * w};
  }
};

TEST(RgbaToYuva444, AgreesWithSwscaleAndKeepsAlphaEnds) {
  const int w = 37, h = 9;  // an odd width: no vector tail is skipped
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * 4 * h);
  std::mt19937 random(7);
  for (uint8_t& b : bgra) b = static_cast<uint8_t>(random());
  // Alpha's ends, and the overlay's own colours.
  const uint8_t samples[][4] = {{0, 0, 0, 0}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 255, 255, 128}};
  for (size_t i = 0; i < 4; ++i) std::memcpy(&bgra[4 * i], samples[i], 4);

  Planes10 ours(w, h);
  colour::rgba_to_yuva444p10(bgra.data(), w * 4, w, h, ours.view(), colour::rgb_to_yuv_weights({}));

  Planes10 theirs(w, h);
  SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUVA444P10LE,
                                   SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  ASSERT_TRUE(sws);
  // Ours reads the bottom line first: hand swscale the rows upward.
  const uint8_t* src[4] = {bgra.data() + static_cast<size_t>(h - 1) * w * 4, nullptr, nullptr, nullptr};
  const int src_stride[4] = {-w * 4, 0, 0, 0};
  colour::Yuva444Planes t = theirs.view();
  uint8_t* dst[4] = {t.y, t.u, t.v, t.a};
  const int dst_stride[4] = {t.y_pitch, t.u_pitch, t.v_pitch, t.a_pitch};
  sws_scale(sws, src, src_stride, 0, h, dst, dst_stride);
  sws_freeContext(sws);

  for (size_t i = 0; i < ours.y.size(); ++i) {
    ASSERT_LE(std::abs(ours.y[i] - theirs.y[i]), 1) << "Y of pixel " << i;
    ASSERT_LE(std::abs(ours.u[i] - theirs.u[i]), 1) << "U of pixel " << i;
    ASSERT_LE(std::abs(ours.v[i] - theirs.v[i]), 1) << "V of pixel " << i;
    ASSERT_LE(std::abs(ours.a[i] - theirs.a[i]), 1) << "A of pixel " << i;
  }
  // The samples sit in memory row 0, which is the bottom picture line.
  const size_t bottom = static_cast<size_t>(h - 1) * w;
  EXPECT_EQ(ours.a[bottom], 0);
  EXPECT_EQ(ours.a[bottom + 1], 1023);
  EXPECT_EQ(ours.y[bottom], 64);  // black in limited range, at 10 bits
  EXPECT_EQ(ours.u[bottom], 512);
  EXPECT_EQ(ours.v[bottom], 512);
}

}  // namespace
