// The drawing laid over a picture from its renders over black and over white
// is the module's own mix over that picture.
#include "compose/panel_blend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "text/rgb32_blend.h"

namespace {

uint32_t pixel(int b, int g, int r, int fourth = 0) {
  return static_cast<uint32_t>(b | (g << 8) | (r << 16)) | (static_cast<uint32_t>(fourth) << 24);
}

int channel(uint32_t v, int c) { return static_cast<int>((v >> (8 * c)) & 0xFF); }

// The module's mix of one pixel with coverage (t, h), as text/ blends it.
uint32_t mix(uint32_t p, int t, int h, uint32_t text, uint32_t halo) {
  uint32_t v = p & 0xFF000000u;
  for (int c = 0; c < 3; ++c)
    v |= static_cast<uint32_t>(text::blend_channel(static_cast<uint32_t>(channel(p, c)), static_cast<uint32_t>(t),
                                                   static_cast<uint32_t>(h), static_cast<uint32_t>(channel(text, c)),
                                                   static_cast<uint32_t>(channel(halo, c))))
         << (8 * c);
  return v;
}

uint32_t lay(uint32_t over_black, uint32_t over_white, uint32_t picture, int opacity = compose::kOpaque) {
  uint8_t b[4], w[4], p[4];
  std::memcpy(b, &over_black, 4);
  std::memcpy(w, &over_white, 4);
  std::memcpy(p, &picture, 4);
  compose::lay_drawing_row(b, w, p, 1, opacity);
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

int largest_difference(uint32_t a, uint32_t b) {
  int d = 0;
  for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(channel(a, c) - channel(b, c)));
  return d;
}

// Every coverage the text blend can give, over every level of a channel.
int worst_over_all_coverages(uint32_t text, uint32_t halo) {
  int worst = 0;
  for (int t = 0; t <= 64; ++t)
    for (int h = 0; t + h <= 64; ++h)
      for (int level = 0; level < 256; ++level) {
        const uint32_t p = pixel(level, 255 - level, (level * 7) & 0xFF, 0x5A);
        const uint32_t got = lay(mix(pixel(0, 0, 0), t, h, text, halo), mix(pixel(255, 255, 255), t, h, text, halo), p);
        const uint32_t want = mix(p, t, h, text, halo);
        worst = std::max(worst, largest_difference(got, want));
        EXPECT_EQ(got >> 24, 0x5Au) << "the fourth byte is the picture's";
      }
  return worst;
}

TEST(PanelBlend, TheModulesColoursComeOutExactlyAsItsOwnMix) {
  EXPECT_EQ(worst_over_all_coverages(0xFFFF00, 0x000000), 0);  // labels: yellow, black halo
  EXPECT_EQ(worst_over_all_coverages(0xFFFFFF, 0xFF00FF), 0);
}

TEST(PanelBlend, OtherColoursComeWithinOneLevel) {
  EXPECT_LE(worst_over_all_coverages(0x80C040, 0x102030), 1);
  EXPECT_LE(worst_over_all_coverages(0x010203, 0xFEFDFC), 1);
}

TEST(PanelBlend, UntouchedPixelsStayAndWholeWordsReplaceThePicture) {
  const uint32_t p = pixel(12, 34, 56, 0x77);
  // Nothing drawn: the renders show their canvases (whatever their fourth bytes).
  EXPECT_EQ(lay(pixel(0, 0, 0, 9), pixel(255, 255, 255, 3), p), p);
  // A bar: the same word on both canvases.
  EXPECT_EQ(lay(pixel(0, 255, 0), pixel(0, 255, 0), p), pixel(0, 255, 0, 0x77));
  EXPECT_EQ(lay(pixel(0, 255, 0), pixel(0, 255, 0), p, 0), p);
}

TEST(PanelBlend, HalfOpacityGivesTheMidpointOfDrawingAndPicture) {
  for (int level = 0; level < 256; level += 5) {
    const uint32_t p = pixel(level, 255 - level, 128);
    for (const auto& [t, h] : {std::pair{64, 0}, std::pair{40, 24}, std::pair{0, 16}, std::pair{0, 0}}) {
      const uint32_t full = mix(p, t, h, 0xFFFF00, 0);
      const uint32_t half =
          lay(mix(pixel(0, 0, 0), t, h, 0xFFFF00, 0), mix(pixel(255, 255, 255), t, h, 0xFFFF00, 0), p, 128);
      for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(2 * channel(half, c) - (channel(full, c) + channel(p, c))), 1)
            << "level " << level << ", coverage " << t << "," << h << ", channel " << c;
    }
  }
  EXPECT_EQ(compose::opacity_weight(0.5), 128);
  EXPECT_EQ(compose::opacity_weight(1), compose::kOpaque);
  EXPECT_EQ(compose::opacity_weight(0), 0);
}

TEST(PanelBlend, FadingAlphaScalesItAndClearsWhatFadesAway) {
  uint32_t row[3] = {pixel(10, 20, 30, 255), pixel(10, 20, 30, 1), pixel(1, 2, 3, 100)};
  compose::fade_alpha_row(reinterpret_cast<uint8_t*>(row), 3, 64);
  EXPECT_EQ(row[0], pixel(10, 20, 30, 64));
  EXPECT_EQ(row[1], 0u);  // 1/4 of 1 rounds to 0: transparent
  EXPECT_EQ(row[2], pixel(1, 2, 3, 25));
}

}  // namespace
