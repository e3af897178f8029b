/*
 * Checks colour::reorient_rgb32 by giving each pixel a value that tells its own place, turning the
 * picture and looking each pixel up where to_displayed says it shows. The turned picture is then
 * turned back with the inverse orientation and must equal the first one, padding included. Both
 * steps run for eight orientations at two picture sizes, with a filler word marking what must stay
 * unwritten.
 */
#include "colour/reorient.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An RGB32 picture, bottom line first, with padding in each row; pixel (x, y)
// from the top holds y * 256 + x.
std::vector<uint32_t> stored_picture(int32_t w, int32_t h, int32_t pitch_pixels) {
  std::vector<uint32_t> p(static_cast<size_t>(pitch_pixels) * h, 0xDEADBEEF);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p[static_cast<size_t>((h - 1 - y) * pitch_pixels + x)] = static_cast<uint32_t>(y * 256 + x);
  return p;
}

class Reorient : public testing::TestWithParam<base::PictureSize> {};

// Small, and across several of the kernel's tiles with partial ones at the edges.
INSTANTIATE_TEST_SUITE_P(Sizes, Reorient, testing::Values(base::PictureSize{5, 3}, base::PictureSize{70, 37}));

TEST_P(Reorient, EveryTurnAndMirrorPutsEachPixelWhereItIsShownAndBack) {
  const int32_t kW = GetParam().width, kH = GetParam().height, kPitch = kW + 3;
  const std::vector<base::DisplayOrientation> all = {{1, 0, 0, 1},  {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0},
                                                     {-1, 0, 0, 1}, {0, 1, 1, 0},  {1, 0, 0, -1},  {0, -1, -1, 0}};
  const std::vector<uint32_t> stored = stored_picture(kW, kH, kPitch);
  for (const auto& o : all) {
    const base::PictureSize shown = o.displayed_size(base::PictureSize{kW, kH});
    // A padding of two words here against three in the source, so a mix-up of the two pitches
    // shows.
    const int32_t pitch = shown.width + 2;
    std::vector<uint32_t> out(static_cast<size_t>(pitch * shown.height), 0xDEADBEEF);
    colour::reorient_rgb32(reinterpret_cast<const uint8_t*>(stored.data()), kPitch * 4, kW, kH, o,
                           reinterpret_cast<uint8_t*>(out.data()), pitch * 4);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const base::PixelPoint d = o.to_displayed(base::PixelPoint{x, y}, base::PictureSize{kW, kH});
        // Displayed line d.y lies in memory row shown.height - 1 - d.y. At 5x3 under {0, -1, 1,
        // 0}, pixel 0,0 shows at 2,0 of a 3x5 picture with a pitch of 5 words: index 4 * 5 + 2 =
        // 22.
        EXPECT_EQ(out[static_cast<size_t>((shown.height - 1 - d.y) * pitch + d.x)], static_cast<uint32_t>(y * 256 + x))
            << o.describe() << " at " << x << "," << y;
      }
    for (int32_t r = 0; r < shown.height; ++r)
      for (int32_t x = shown.width; x < pitch; ++x)
        EXPECT_EQ(out[static_cast<size_t>(r * pitch + x)], 0xDEADBEEF) << o.describe() << ": nothing past a row";
    // And back: the same bytes.
    std::vector<uint32_t> back(stored.size(), 0xDEADBEEF);
    colour::reorient_rgb32(reinterpret_cast<const uint8_t*>(out.data()), pitch * 4, shown.width, shown.height,
                           o.inverse(), reinterpret_cast<uint8_t*>(back.data()), kPitch * 4);
    // Comparing whole buffers covers the padding too: back starts with the same filler as stored,
    // so a write past a row would differ.
    EXPECT_EQ(back, stored) << o.describe();
  }
}

}  // namespace
