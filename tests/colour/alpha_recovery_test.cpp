// The alpha found from a render over black and one over white, composited
// back over any picture the way FFmpeg's overlay filter does it, gives the
// render over that picture.
#include "colour/alpha_recovery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "text/rgb32_blend.h"

namespace {

uint32_t pixel(uint8_t b, uint8_t g, uint8_t r, uint8_t fourth = 0) {
  return b | (g << 8) | (r << 16) | (static_cast<uint32_t>(fourth) << 24);
}

uint32_t recover(uint32_t over_black, uint32_t over_white) {
  uint8_t b[4], w[4], out[4];
  std::memcpy(b, &over_black, 4);
  std::memcpy(w, &over_white, 4);
  colour::recover_alpha_row(b, w, out, 1);
  uint32_t v;
  std::memcpy(&v, out, 4);
  return v;
}

uint8_t channel(uint32_t v, int c) { return static_cast<uint8_t>(v >> (8 * c)); }

// The overlay filter's packed-RGB mix: (main (255 - a) + over a) / 255, rounded.
int overlay_filter(int main, int over, int alpha) {
  if (alpha == 0) return main;
  if (alpha == 255) return over;
  return ((main * (255 - alpha) + over * alpha + 128) * 257) >> 16;
}

TEST(AlphaRecovery, UntouchedPixelsAreTransparentAndBarsOpaque) {
  // The fourth byte of a render is never part of it.
  EXPECT_EQ(recover(pixel(0, 0, 0, 0x5A), pixel(255, 255, 255, 0x11)), 0u);
  EXPECT_EQ(recover(pixel(0, 255, 0), pixel(0, 255, 0)), pixel(0, 255, 0, 255));  // green bar
  EXPECT_EQ(recover(pixel(0, 0, 255, 7), pixel(0, 0, 255, 9)), pixel(0, 0, 255, 255));  // red bar
  EXPECT_EQ(recover(pixel(0, 0, 0), pixel(0, 0, 0)), pixel(0, 0, 0, 255));  // a black pixel drawn is opaque
}

TEST(AlphaRecovery, CompositeOverAnyPictureIsTheBlendWithinTwoLevels) {
  // The readouts' yellow text with black halo, and colours with no zero or
  // full channel, for every coverage (t, h) and every picture value.
  const uint32_t colours[][2] = {{0xFFFF00, 0x000000}, {0x25C880, 0x5A11FA}, {0xFFFFFF, 0x404040}};
  int worst = 0;
  for (const auto& [text, halo] : colours) {
    for (uint32_t t = 0; t <= 64; ++t) {
      for (uint32_t h = 0; t + h <= 64; ++h) {
        uint32_t black = 0, white = 0;
        for (int c = 0; c < 3; ++c) {
          const uint32_t tc = (text >> (8 * c)) & 0xFF, hc = (halo >> (8 * c)) & 0xFF;
          black |= static_cast<uint32_t>(text::blend_channel(0, t, h, tc, hc)) << (8 * c);
          white |= static_cast<uint32_t>(text::blend_channel(255, t, h, tc, hc)) << (8 * c);
        }
        const uint32_t over = recover(black, white);
        const int alpha = over >> 24;
        // The alpha is the coverage t + h in 64ths, as a byte.
        const int share = static_cast<int>((t + h) * 255 + 32) / 64;
        ASSERT_LE(std::abs(alpha - share), 1) << "t " << t << " h " << h;
        if (t + h == 0) {
          EXPECT_EQ(over, 0u);
        }
        for (int c = 0; c < 3; ++c) {
          const uint32_t tc = (text >> (8 * c)) & 0xFF, hc = (halo >> (8 * c)) & 0xFF;
          for (int v = 0; v < 256; ++v) {
            const int want = text::blend_channel(static_cast<uint32_t>(v), t, h, tc, hc);
            const int got = overlay_filter(v, channel(over, c), alpha);
            worst = std::max(worst, std::abs(got - want));
            ASSERT_LE(std::abs(got - want), 2) << "t " << t << " h " << h << " channel " << c << " picture " << v;
          }
        }
      }
    }
  }
  EXPECT_GT(worst, 0);  // the comparison is not vacuous: 8-bit alpha does cost a level somewhere
}

TEST(AlphaRecovery, WholeRowInPlace) {
  // A row mixing the three kinds of pixel; the output may overwrite the black render.
  std::vector<uint32_t> black = {0, pixel(0, 255, 0), pixel(0, 159, 159), 0};
  const std::vector<uint32_t> white = {pixel(255, 255, 255), pixel(0, 255, 0), pixel(0, 159, 159), pixel(191, 191, 191)};
  auto* b = reinterpret_cast<uint8_t*>(black.data());
  colour::recover_alpha_row(b, reinterpret_cast<const uint8_t*>(white.data()), b, 4);
  EXPECT_EQ(black[0], 0u);
  EXPECT_EQ(black[1], pixel(0, 255, 0, 255));
  EXPECT_EQ(black[2], pixel(0, 159, 159, 255));  // text with halo around it covers the pixel fully
  EXPECT_EQ(black[3], pixel(0, 0, 0, 64));       // black halo over a quarter of the pixel (0, 16)
}

}  // namespace
