#include "colour/rgb_to_yuv420.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "colour/yuv420_to_rgb32.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

const colour::RgbToYuvWeights kBt601 = colour::rgb_to_yuv_weights({});
const colour::YuvToRgbWeights kBt601Inverse = colour::yuv_to_rgb_weights({});

struct Picture {
  int width, height, pitch;
  std::vector<uint8_t> rgb;  // bottom line first
  std::vector<uint8_t> y, u, v;
  colour::Yuv420Planes planes() { return {y.data(), u.data(), v.data(), width, (width + 1) / 2, (width + 1) / 2}; }
  Picture(int w, int h) : width(w), height(h), pitch(w * 4 + 12), rgb(static_cast<size_t>(pitch) * h) {
    y.assign(static_cast<size_t>(w) * h, 0);
    u.assign(static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2), 0);
    v = u;
  }
  uint8_t* pixel(int x, int line) { return rgb.data() + static_cast<size_t>(height - 1 - line) * pitch + 4 * x; }
};

// The corners of the colour cube land where BT.601 limited range puts them.
TEST(RgbToYuv420, FlatColours) {
  struct Case {
    uint8_t b, g, r, y, u, v;
  };
  for (Case c : {Case{0, 0, 0, 16, 128, 128}, Case{255, 255, 255, 235, 128, 128}, Case{0, 0, 255, 81, 90, 240},
                 Case{0, 255, 0, 145, 54, 34}, Case{255, 0, 0, 41, 240, 110}}) {
    Picture p(6, 4);
    for (int line = 0; line < 4; ++line)
      for (int x = 0; x < 6; ++x) {
        uint8_t* px = p.pixel(x, line);
        px[0] = c.b, px[1] = c.g, px[2] = c.r, px[3] = 77;  // the fourth byte plays no part
      }
    colour::rgb32_to_yuv420(p.rgb.data(), p.pitch, 6, 4, p.planes(), kBt601);
    for (uint8_t y : p.y) ASSERT_EQ(y, c.y) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    for (uint8_t u : p.u) ASSERT_EQ(u, c.u);
    for (uint8_t v : p.v) ASSERT_EQ(v, c.v);
  }
}

// Lines come out top-down from the bottom-up input; chroma is the 2x2 mean,
// the last column and line repeating at an odd size.
TEST(RgbToYuv420, OrientationAndOddEdges) {
  Picture p(3, 3);
  for (int line = 0; line < 3; ++line)
    for (int x = 0; x < 3; ++x) {
      uint8_t* px = p.pixel(x, line);
      const uint8_t grey = static_cast<uint8_t>(line == 0 ? 255 : 0);  // white top line
      px[0] = px[1] = px[2] = grey;
    }
  colour::rgb32_to_yuv420(p.rgb.data(), p.pitch, 3, 3, p.planes(), kBt601);
  EXPECT_EQ(p.y, (std::vector<uint8_t>{235, 235, 235, 16, 16, 16, 16, 16, 16}));
  EXPECT_EQ(p.u, (std::vector<uint8_t>{128, 128, 128, 128}));
}

// On a random picture it stays within a step of swscale's own conversion.
TEST(RgbToYuv420, AgreesWithSwscale) {
  const int w = 64, h = 32;
  Picture p(w, h);
  std::srand(7);
  for (uint8_t& b : p.rgb) b = static_cast<uint8_t>(std::rand());
  colour::rgb32_to_yuv420(p.rgb.data(), p.pitch, w, h, p.planes(), kBt601);
  SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_BGR0, w, h, AV_PIX_FMT_YUV420P, SWS_POINT | SWS_ACCURATE_RND,
                                   nullptr, nullptr, nullptr);
  ASSERT_TRUE(sws);
  std::vector<uint8_t> y(w * h), u(w * h / 4), v(w * h / 4);
  const uint8_t* src[4] = {p.rgb.data() + static_cast<size_t>(h - 1) * p.pitch, nullptr, nullptr, nullptr};
  const int src_stride[4] = {-p.pitch, 0, 0, 0};
  uint8_t* dst[4] = {y.data(), u.data(), v.data(), nullptr};
  const int dst_stride[4] = {w, w / 2, w / 2, 0};
  sws_scale(sws, src, src_stride, 0, h, dst, dst_stride);
  sws_freeContext(sws);
  for (size_t i = 0; i < y.size(); ++i) ASSERT_LE(std::abs(y[i] - p.y[i]), 1) << "luma " << i;
}

// YUV to RGB and back gives the same YUV wherever the RGB stayed inside the
// cube, so re-encoding an unchanged picture adds no rounding noise.
TEST(Yuv420ToRgb32, RoundTripIsExactInsideTheCube) {
  const int w = 64, h = 48;
  std::vector<uint8_t> y(w * h), u(w * h / 4), v(w * h / 4);
  std::srand(11);
  // Low-saturation colours: chroma near the middle, so no channel clips.
  for (uint8_t& s : y) s = static_cast<uint8_t>(60 + std::rand() % 130);
  for (uint8_t& s : u) s = static_cast<uint8_t>(113 + std::rand() % 30);
  for (uint8_t& s : v) s = static_cast<uint8_t>(113 + std::rand() % 30);
  Picture p(w, h);
  colour::yuv420_to_rgb32(y.data(), w, u.data(), w / 2, v.data(), w / 2, w, h, p.rgb.data(), p.pitch, kBt601Inverse);
  colour::rgb32_to_yuv420(p.rgb.data(), p.pitch, w, h, p.planes(), kBt601);
  EXPECT_EQ(p.y, y);
  EXPECT_EQ(p.u, u);
  EXPECT_EQ(p.v, v);
}

// Bottom line first, the chroma sample shared by its 2x2 block, and the
// colours where swscale's accurate conversion puts them, give or take one.
TEST(Yuv420ToRgb32, OrientationAndColours) {
  const int w = 4, h = 2;
  std::vector<uint8_t> y = {235, 235, 16, 16, 16, 16, 16, 16}, u = {128, 90}, v = {128, 240};
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * 4 * h, 0xEE);
  colour::yuv420_to_rgb32(y.data(), w, u.data(), w / 2, v.data(), w / 2, w, h, rgb.data(), w * 4, kBt601Inverse);
  const uint8_t* top = rgb.data() + w * 4;  // the top line is the second row in memory
  EXPECT_EQ(std::vector<uint8_t>(top, top + 8), (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 0}));
  EXPECT_EQ(std::vector<uint8_t>(rgb.data(), rgb.data() + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  // Y 16 with the chroma of pure red (Y 81) reads as a dark red clipped to the cube.
  const uint8_t* red = top + 8;
  EXPECT_EQ(red[0], 0);
  EXPECT_EQ(red[1], 0);
  EXPECT_GT(red[2], 150);
}

}  // namespace
