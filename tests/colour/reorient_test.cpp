#include "colour/reorient.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 5x3 RGB32 picture, bottom line first, with padding in each row; pixel
// (x, y) from the top holds y * 16 + x.
constexpr int32_t kW = 5, kH = 3;

std::vector<uint32_t> stored_picture(int32_t pitch_pixels) {
  std::vector<uint32_t> p(static_cast<size_t>(pitch_pixels) * kH, 0xDEADBEEF);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) p[static_cast<size_t>((kH - 1 - y) * pitch_pixels + x)] = static_cast<uint32_t>(y * 16 + x);
  return p;
}

TEST(Reorient, EveryTurnAndMirrorPutsEachPixelWhereItIsShownAndBack) {
  const std::vector<base::DisplayOrientation> all = {{1, 0, 0, 1},  {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0},
                                                     {-1, 0, 0, 1}, {0, 1, 1, 0},  {1, 0, 0, -1},  {0, -1, -1, 0}};
  const std::vector<uint32_t> stored = stored_picture(8);
  for (const auto& o : all) {
    const base::PictureSize shown = o.displayed_size(base::PictureSize{kW, kH});
    const int32_t pitch = shown.width + 2;
    std::vector<uint32_t> out(static_cast<size_t>(pitch * shown.height), 0xDEADBEEF);
    colour::reorient_rgb32(reinterpret_cast<const uint8_t*>(stored.data()), 8 * 4, kW, kH, o,
                           reinterpret_cast<uint8_t*>(out.data()), pitch * 4);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const base::PixelPoint d = o.to_displayed(base::PixelPoint{x, y}, base::PictureSize{kW, kH});
        EXPECT_EQ(out[static_cast<size_t>((shown.height - 1 - d.y) * pitch + d.x)], static_cast<uint32_t>(y * 16 + x))
            << o.describe() << " at " << x << "," << y;
      }
    for (int32_t r = 0; r < shown.height; ++r)
      for (int32_t x = shown.width; x < pitch; ++x)
        EXPECT_EQ(out[static_cast<size_t>(r * pitch + x)], 0xDEADBEEF) << o.describe() << ": nothing past a row";
    // And back: the same bytes.
    std::vector<uint32_t> back(stored.size(), 0xDEADBEEF);
    colour::reorient_rgb32(reinterpret_cast<const uint8_t*>(out.data()), pitch * 4, shown.width, shown.height,
                           o.inverse(), reinterpret_cast<uint8_t*>(back.data()), 8 * 4);
    EXPECT_EQ(back, stored) << o.describe();
  }
}

}  // namespace
