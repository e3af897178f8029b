/*
 * Checks how coverage entries are blended into a bottom-up RGB32 frame. Each test builds a
 * coverage map and a frame, calls the fixture's blend(), which picks the kernel for the CPU level
 * under test, and inspects every byte that could have changed. Fixed cases pin the arithmetic, and
 * a random test then holds each kernel to blend_channel(). The rest check what must stay
 * untouched: zero entries, the fourth byte of a pixel, row padding and pixels outside the region.
 */
#include "text/rgb32_blend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/cpu_flags.h"
#include "text/text_dsp.h"

using namespace text;

namespace {

constexpr uint32_t kYellow = 0xFFFF00, kBlack = 0x000000;

// Colours are written 0xRRGGBB, while the frame stores blue first: 0x123456 comes out as the bytes
// 0x56, 0x34, 0x12.
struct BlendCase {
  const char* name;
  uint8_t t, h;
  uint32_t text, halo;
  uint8_t bgr_in[3];
  uint8_t bgr_out[3];
};

// Weights are 64ths, and what t and h leave over goes to the old value. With t 40 and h 24 nothing
// is left, so yellow's 255 gives 255 * 40 / 64 = 159.4, cut to 159. With black halo 16, white
// keeps 48 parts: 255 * 48 / 64 = 191.25, cut to 191.
const BlendCase kBlendCases[] = {
    {"full text takes the text colour", 64, 0, 0x123456, kBlack, {200, 100, 50}, {0x56, 0x34, 0x12}},
    {"40 of text over anything", 40, 24, kYellow, kBlack, {77, 13, 250}, {0, 159, 159}},
    {"40 of text over white", 40, 24, kYellow, kBlack, {255, 255, 255}, {0, 159, 159}},
    {"a quarter of black halo", 0, 16, kYellow, kBlack, {255, 255, 255}, {191, 191, 191}},
    {"truncates, no rounding", 1, 0, 0x000000, kBlack, {255, 1, 64}, {251, 0, 63}},
    {"full halo takes the halo colour", 0, 64, kYellow, 0x0A0B0C, {9, 9, 9}, {0x0C, 0x0B, 0x0A}},
};

// Every test runs each blend this processor has: the plain one, then SSE2.
class Rgb32Blend : public testing::TestWithParam<uint32_t> {
 protected:
  void blend(const uint8_t* coverage, int32_t w, int32_t h, const PixelRect& region, uint8_t* frame, ptrdiff_t pitch,
             uint32_t text, uint32_t halo) const {
    text_dsp_for(GetParam()).blend(coverage, w, h, region, frame, pitch, text, halo);
  }
};

TEST_P(Rgb32Blend, Arithmetic) {
  for (const BlendCase& c : kBlendCases) {
    const uint8_t coverage[2] = {c.t, c.h};
    uint8_t frame[4] = {c.bgr_in[0], c.bgr_in[1], c.bgr_in[2], 0x5A};
    blend(coverage, 1, 1, PixelRect{0, 0, 1, 1}, frame, 4, c.text, c.halo);
    EXPECT_EQ(frame[0], c.bgr_out[0]) << c.name;
    EXPECT_EQ(frame[1], c.bgr_out[1]) << c.name;
    EXPECT_EQ(frame[2], c.bgr_out[2]) << c.name;
    EXPECT_EQ(frame[3], 0x5A) << c.name << ": the fourth byte is not ours";
  }
}

// Groups of four pixels and the pixels after the last group, against the
// formula channel by channel; (0, 0) entries scattered among the others.
TEST_P(Rgb32Blend, EveryPixelFollowsTheFormula) {
  // 39 pixels are nine groups of four and three over, so both the grouped and the single-pixel
  // path run; each row ends in 12 bytes of padding.
  const int32_t w = 39, h = 6, pitch = 4 * w + 12;
  std::mt19937 rng(21);
  for (const auto& [text, halo] :
       {std::pair{kYellow, kBlack}, std::pair{0x3080F0u, 0x102030u}, std::pair{0xFFFFFFu, 0xFFFFFFu}}) {
    std::vector<uint8_t> coverage(2 * w * h);
    for (size_t i = 0; i < coverage.size(); i += 2) {
      const uint32_t kind = rng() % 4;
      const uint8_t t = kind == 0 ? 0 : static_cast<uint8_t>(rng() % 65);
      // Keeps t + hh at 64 or less, so the old value's share cannot turn negative.
      const uint8_t hh = kind == 0 ? 0 : static_cast<uint8_t>(rng() % (65 - t));
      coverage[i] = t;
      coverage[i + 1] = hh;
    }
    std::vector<uint8_t> frame(pitch * h);
    for (auto& b : frame) b = static_cast<uint8_t>(rng());
    const std::vector<uint8_t> before = frame;
    blend(coverage.data(), w, h, PixelRect{0, 0, w, h}, frame.data(), pitch, text, halo);
    for (int32_t r = 0; r < h; ++r) {
      const int32_t row = h - 1 - r;
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t t = coverage[2 * (r * w + x)], hh = coverage[2 * (r * w + x) + 1];
        for (int ch = 0; ch < 4; ++ch) {
          const size_t i = static_cast<size_t>(row * pitch + 4 * x + ch);
          const uint8_t want = (ch == 3 || (t | hh) == 0) ? before[i]
                                                          : blend_channel(before[i], t, hh, (text >> (8 * ch)) & 0xFF,
                                                                          (halo >> (8 * ch)) & 0xFF);
          ASSERT_EQ(frame[i], want) << r << "," << x << "," << ch << " entry " << t << "," << hh;
        }
      }
      for (int32_t b = 4 * w; b < pitch; ++b) ASSERT_EQ(frame[row * pitch + b], before[row * pitch + b]);
    }
  }
}

TEST_P(Rgb32Blend, ZeroEntriesLeaveEveryByteAlone) {
  const int32_t w = 13, h = 7, pitch = 64;
  std::vector<uint8_t> coverage(2 * w * h, 0);
  std::vector<uint8_t> frame(pitch * h);
  // Neighbouring bytes differ, so a pixel rewritten from the wrong place would show as well.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 37 + 1);
  const std::vector<uint8_t> before = frame;
  blend(coverage.data(), w, h, PixelRect{0, 0, w, h}, frame.data(), pitch, kYellow, kBlack);
  EXPECT_EQ(frame, before);
}

// Coverage line r is picture line r from the top, memory row H - 1 - r; only
// the first W pixels of H rows are touched, whatever the pitch.
TEST_P(Rgb32Blend, CoverageLinesLandBottomUpWithinTheOverlaysSize) {
  const int32_t w = 5, h = 4, pitch = 32;  // room for 8 pixels a row
  std::vector<uint8_t> coverage(2 * w * h, 0);
  for (int32_t r = 0; r < h; ++r)
    for (int32_t x = 0; x < w; ++x) coverage[2 * (r * w + x)] = static_cast<uint8_t>(r == 1 ? 64 : 0);
  // One row more than the overlay is high, filled with 0x11, to reveal a write past the last row.
  std::vector<uint8_t> frame(pitch * (h + 1), 0x11);
  blend(coverage.data(), w, h, PixelRect{0, 0, w, h}, frame.data(), pitch, 0xFFFFFF, kBlack);
  for (int32_t row = 0; row <= h; ++row) {
    for (int32_t x = 0; x < pitch / 4; ++x) {
      for (int ch = 0; ch < 4; ++ch) {
        // Only line r = 1 holds text, and it lands in memory row 4 - 1 - 1 = 2. The fourth byte
        // keeps its 0x11.
        const bool text = row == h - 1 - 1 && x < w && ch < 3;
        EXPECT_EQ(frame[row * pitch + 4 * x + ch], text ? 0xFF : 0x11) << row << "," << x << "," << ch;
      }
    }
  }
}

TEST_P(Rgb32Blend, RegionLimitsWhatIsVisited) {
  const int32_t w = 6, h = 3;
  std::vector<uint8_t> coverage(2 * w * h);
  for (size_t i = 0; i < coverage.size(); i += 2) coverage[i] = 64;
  std::vector<uint8_t> frame(4 * w * h, 0);
  blend(coverage.data(), w, h, PixelRect{2, 1, 4, 2}, frame.data(), 4 * w, 0xFFFFFF, kBlack);
  for (int32_t row = 0; row < h; ++row)
    for (int32_t x = 0; x < w; ++x)
      EXPECT_EQ(frame[row * 4 * w + 4 * x], (row == 1 && x >= 2 && x < 4) ? 0xFF : 0) << row << "," << x;
}

INSTANTIATE_TEST_SUITE_P(CpuLevels, Rgb32Blend, testing::ValuesIn(base::cpu_flag_levels()));

}  // namespace
