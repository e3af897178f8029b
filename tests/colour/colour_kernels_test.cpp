// The conversion kernels for every matrix and range: exact round trips where
// they are promised, deep samples at full precision, and agreement with
// swscale's accurate conversion elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "colour/planar_yuv_to_rgb32.h"
#include "colour/rgb_to_yuv420.h"
#include "colour/yuv420_to_rgb32.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

using colour::YuvEncoding;
using colour::YuvMatrix;

struct Yuv8 {
  int w, h;
  std::vector<uint8_t> y, u, v;
  Yuv8(int w, int h) : w(w), h(h), y(w * h), u(w * h / 4), v(w * h / 4) {}
};

// Low-saturation colours: chroma near the middle, so no channel clips.
Yuv8 random_picture(int w, int h, bool full_range, unsigned seed) {
  Yuv8 p(w, h);
  std::mt19937 random(seed);
  const int y0 = full_range ? 40 : 60;
  for (uint8_t& s : p.y) s = static_cast<uint8_t>(y0 + random() % 130);
  for (uint8_t& s : p.u) s = static_cast<uint8_t>(113 + random() % 30);
  for (uint8_t& s : p.v) s = static_cast<uint8_t>(113 + random() % 30);
  return p;
}

std::vector<uint8_t> to_rgb(const Yuv8& p, YuvEncoding e) {
  std::vector<uint8_t> rgb(static_cast<size_t>(p.w) * 4 * p.h);
  colour::yuv420_to_rgb32(p.y.data(), p.w, p.u.data(), p.w / 2, p.v.data(), p.w / 2, p.w, p.h, rgb.data(), p.w * 4,
                         colour::yuv_to_rgb_weights(e));
  return rgb;
}

struct EncodingCase {
  const char* name;
  YuvEncoding encoding;
};

class EveryEncoding : public ::testing::TestWithParam<EncodingCase> {};

// YUV to RGB and back gives the same YUV wherever the RGB stayed inside the
// cube, so re-encoding an unchanged picture adds no rounding noise.
TEST_P(EveryEncoding, RoundTripIsExactInsideTheCube) {
  const YuvEncoding e = GetParam().encoding;
  Yuv8 in = random_picture(192, 96, e.full_range, 11);
  std::vector<uint8_t> rgb = to_rgb(in, e);
  Yuv8 out(in.w, in.h);
  colour::rgb32_to_yuv420(rgb.data(), in.w * 4, in.w, in.h, {out.y.data(), out.u.data(), out.v.data(), in.w, in.w / 2, in.w / 2},
                         colour::rgb_to_yuv_weights(e));
  EXPECT_EQ(out.y, in.y);
  EXPECT_EQ(out.u, in.u);
  EXPECT_EQ(out.v, in.v);
}

// Both directions within one step of swscale's accurate conversion with the
// same matrix and range, on saturated colours too.
TEST_P(EveryEncoding, AgreesWithSwscale) {
  const YuvEncoding e = GetParam().encoding;
  const int w = 64, h = 32;
  Yuv8 in(w, h);
  std::mt19937 random(3);
  for (auto* plane : {&in.y, &in.u, &in.v})
    for (uint8_t& s : *plane) s = static_cast<uint8_t>(e.full_range ? random() % 256 : 16 + random() % 220);
  std::vector<uint8_t> rgb = to_rgb(in, e);
  const int cs = e.matrix == YuvMatrix::kBt709 ? SWS_CS_ITU709 : e.matrix == YuvMatrix::kBt2020 ? SWS_CS_BT2020 : SWS_CS_ITU601;
  SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGR0, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                   nullptr, nullptr, nullptr);
  ASSERT_TRUE(sws);
  sws_setColorspaceDetails(sws, sws_getCoefficients(cs), e.full_range, sws_getCoefficients(cs), 1, 0, 1 << 16, 1 << 16);
  std::vector<uint8_t> expected(static_cast<size_t>(w) * 4 * h);
  const uint8_t* src[4] = {in.y.data(), in.u.data(), in.v.data(), nullptr};
  const int src_stride[4] = {w, w / 2, w / 2, 0};
  // Ours is bottom line first: write swscale's upward.
  uint8_t* dst[4] = {expected.data() + static_cast<size_t>(h - 1) * w * 4, nullptr, nullptr, nullptr};
  const int dst_stride[4] = {-w * 4, 0, 0, 0};
  sws_scale(sws, src, src_stride, 0, h, dst, dst_stride);
  sws_freeContext(sws);
  for (size_t i = 0; i < rgb.size(); ++i) {
    if (i % 4 == 3) continue;
    ASSERT_LE(std::abs(rgb[i] - expected[i]), 1) << GetParam().name << " byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, EveryEncoding,
                         ::testing::Values(EncodingCase{"bt601", {YuvMatrix::kBt601, false}},
                                           EncodingCase{"bt709", {YuvMatrix::kBt709, false}},
                                           EncodingCase{"bt2020", {YuvMatrix::kBt2020, false}},
                                           EncodingCase{"bt601_full", {YuvMatrix::kBt601, true}},
                                           EncodingCase{"bt709_full", {YuvMatrix::kBt709, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The general planar kernel gives the 4:2:0 kernel's bytes on 8-bit input,
// and the same bytes again on 10-bit samples that carry the 8-bit values.
TEST(PlanarYuvToRgb32, DeepSamplesAgreeWithTheirEightBitValues) {
  const YuvEncoding e{YuvMatrix::kBt709, false};
  const int w = 34, h = 20;
  Yuv8 in = random_picture(w, h, false, 5);
  for (size_t i = 0; i < in.u.size(); i += 7) in.u[i] = 240, in.v[i] = 16;  // some clipped colours too
  const std::vector<uint8_t> expected = to_rgb(in, e);

  std::vector<uint8_t> rgb(expected.size());
  colour::PlanarYuv eight{{in.y.data(), in.u.data(), in.v.data()}, {w, w / 2, w / 2}, 8, 1, 1};
  colour::planar_yuv_to_rgb32(eight, w, h, rgb.data(), w * 4, colour::yuv_to_rgb_weights(e, 8));
  EXPECT_EQ(rgb, expected);

  auto widen = [](const std::vector<uint8_t>& p) {
    std::vector<uint16_t> out(p.size());
    for (size_t i = 0; i < p.size(); ++i) out[i] = static_cast<uint16_t>(p[i] << 2);
    return out;
  };
  std::vector<uint16_t> y10 = widen(in.y), u10 = widen(in.u), v10 = widen(in.v);
  colour::PlanarYuv ten{{reinterpret_cast<uint8_t*>(y10.data()), reinterpret_cast<uint8_t*>(u10.data()),
                        reinterpret_cast<uint8_t*>(v10.data())},
                       {2 * w, w, w},
                       10,
                       1,
                       1};
  std::fill(rgb.begin(), rgb.end(), 0xEE);
  colour::planar_yuv_to_rgb32(ten, w, h, rgb.data(), w * 4, colour::yuv_to_rgb_weights(e, 10));
  EXPECT_EQ(rgb, expected);
}

// The two low bits of a 10-bit sample move the result, rounded: a luma a
// quarter step up lands where 8-bit arithmetic with a fraction would.
TEST(PlanarYuvToRgb32, LowBitsRoundRatherThanTruncate) {
  const YuvEncoding e{YuvMatrix::kBt601, false};
  const auto weights = colour::yuv_to_rgb_weights(e, 10);
  for (int luma = 64; luma <= 940; ++luma) {
    uint16_t y[2] = {static_cast<uint16_t>(luma), static_cast<uint16_t>(luma)};
    uint16_t c = 512;
    colour::PlanarYuv in{{reinterpret_cast<uint8_t*>(y), reinterpret_cast<uint8_t*>(&c), reinterpret_cast<uint8_t*>(&c)},
                        {4, 2, 2},
                        10,
                        1,
                        0};
    uint8_t rgb[8] = {};
    colour::planar_yuv_to_rgb32(in, 2, 1, rgb, 8, weights);
    const double exact = (luma - 64) * 255.0 / 876.0;
    ASSERT_LE(std::abs(rgb[1] - exact), 0.5 + 1e-3) << luma;
  }
}

}  // namespace
