#include "base/display_orientation.h"

#include <gtest/gtest.h>

#include <vector>

using base::DisplayOrientation;
using base::PictureSize;
using base::PixelPoint;
using base::PixelRect;

namespace {

constexpr int32_t kOne = 1 << 16;

// The eight, with where the stored top-left pixel of a 4x2 picture is shown
// and how they are described.
struct Case {
  DisplayOrientation o;
  PixelPoint top_left_shown;
  const char* text;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {{1, 0, 0, 1}, {0, 0}, "upright"},
      {{0, -1, 1, 0}, {1, 0}, "rotated 90° clockwise"},
      {{-1, 0, 0, -1}, {3, 1}, "rotated 180°"},
      {{0, 1, -1, 0}, {0, 3}, "rotated 90° counter-clockwise"},
      {{-1, 0, 0, 1}, {3, 0}, "mirrored"},
      {{0, 1, 1, 0}, {0, 0}, "mirrored and rotated 90° counter-clockwise"},
      {{1, 0, 0, -1}, {0, 1}, "mirrored and rotated 180°"},
      {{0, -1, -1, 0}, {1, 3}, "mirrored and rotated 90° clockwise"},
  };
  return all;
}

TEST(DisplayOrientation, EveryTurnAndMirrorMapsPixelsBothWays) {
  const PictureSize stored{4, 2};
  for (const Case& c : cases()) {
    EXPECT_EQ(c.o.describe(), c.text);
    const PictureSize shown = c.o.displayed_size(stored);
    EXPECT_EQ(shown, c.o.transposed() ? (PictureSize{2, 4}) : stored) << c.text;
    EXPECT_EQ(c.o.stored_size(shown), stored) << c.text;
    EXPECT_EQ(c.o.to_displayed(PixelPoint{0, 0}, stored), c.top_left_shown) << c.text;
    // Every pixel lands on the displayed picture, on a pixel of its own, and comes back.
    std::vector<int> hits(8, 0);
    for (int32_t y = 0; y < stored.height; ++y)
      for (int32_t x = 0; x < stored.width; ++x) {
        const PixelPoint d = c.o.to_displayed(PixelPoint{x, y}, stored);
        ASSERT_TRUE(d.x >= 0 && d.x < shown.width && d.y >= 0 && d.y < shown.height) << c.text;
        ++hits[static_cast<size_t>(d.y * shown.width + d.x)];
        EXPECT_EQ(c.o.to_stored(d, stored), (PixelPoint{x, y})) << c.text;
      }
    for (int h : hits) EXPECT_EQ(h, 1) << c.text;
    // The matrix a writer stores reads back as the same orientation.
    EXPECT_EQ(base::orientation_from_matrix(base::display_matrix(c.o)), c.o) << c.text;
  }
}

TEST(DisplayOrientation, RectanglesMapAsTheirPixels) {
  const PictureSize stored{640, 360};
  const PixelRect r{10, 20, 100, 30};
  for (const Case& c : cases()) {
    const PixelRect d = c.o.to_displayed(r, stored);
    EXPECT_EQ(d.width * d.height, r.width * r.height) << c.text;
    EXPECT_EQ(c.o.to_stored(d, stored), r) << c.text;
    const PixelPoint corner = c.o.to_displayed(PixelPoint{r.x, r.y}, stored);
    EXPECT_TRUE(corner.x >= d.x && corner.x < d.x + d.width && corner.y >= d.y && corner.y < d.y + d.height);
  }
  EXPECT_EQ(DisplayOrientation{}.to_displayed(PixelRect{5, 5, 0, 3}, stored), (PixelRect{0, 0, 0, 0}));
}

TEST(DisplayOrientation, ReadsTheMatricesWritersStore) {
  // What ffmpeg writes for a "rotate=90" tag (ffprobe: rotation 90): a
  // player turns the picture a quarter counter-clockwise, so the stored
  // top-left corner is shown bottom-left.
  const std::array<int32_t, 9> tagged_90 = {0, -kOne, 0, kOne, 0, 0, 0, 0, 1 << 30};
  const auto o = base::orientation_from_matrix(tagged_90);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->clockwise_degrees(), 270);
  EXPECT_FALSE(o->mirrored());
  EXPECT_EQ(o->to_displayed(PixelPoint{0, 0}, PictureSize{64, 32}), (PixelPoint{0, 63}));
  // Cosines rounded to 16.16 and a translation still read as the turn.
  const std::array<int32_t, 9> rounded = {-kOne, 3, 0, -2, -kOne + 1, 0, 640 * kOne, 360 * kOne, 1 << 30};
  EXPECT_EQ(base::orientation_from_matrix(rounded), (DisplayOrientation{-1, 0, 0, -1}));
  EXPECT_EQ(base::orientation_from_matrix(std::nullopt), DisplayOrientation{});
}

TEST(DisplayOrientation, OtherTransformsAreNone) {
  const std::vector<std::array<int32_t, 9>> odd = {
      {46341, -46341, 0, 46341, 46341, 0, 0, 0, 1 << 30},   // 45 degrees
      {2 * kOne, 0, 0, 0, kOne, 0, 0, 0, 1 << 30},          // wider than tall
      {kOne, kOne / 2, 0, 0, kOne, 0, 0, 0, 1 << 30},       // shear
      {kOne, 0, 1000, 0, kOne, 0, 0, 0, 1 << 30},           // perspective
      {0, 0, 0, 0, 0, 0, 0, 0, 1 << 30},                    // nothing shown
      {kOne, 0, 0, 0, kOne, 0, 0, 0, 0},
  };
  for (const auto& m : odd) EXPECT_FALSE(base::orientation_from_matrix(m)) << m[0] << " " << m[1];
}

}  // namespace
