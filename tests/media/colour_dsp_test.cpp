// Every version of the colour conversions this processor runs gives the
// plain version's bytes, on odd sizes and partial line ranges.
#include "media/colour_dsp.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/cpu_flags.h"

namespace {

struct Size {
  int w, h;
};

// Odd widths and heights make the chroma planes round up, and widths such as 33 and 101 leave
// pixels over after whole vector steps. 1x1 has no full chroma block at all.
constexpr Size kSizes[] = {{1, 1}, {2, 2}, {7, 5}, {33, 9}, {64, 6}, {101, 17}};

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// The parameter is a set of CPU flags; 0 selects the plain version that the others are compared
// with.
class ColourDspLevels : public testing::TestWithParam<uint32_t> {};

TEST_P(ColourDspLevels, RgbToYuvMatchesThePlainVersion) {
  const media::ColourDsp plain = media::colour_dsp_for(0), tested = media::colour_dsp_for(GetParam());
  for (const media::YuvEncoding encoding : {media::YuvEncoding{}, media::YuvEncoding{media::YuvMatrix::kBt709, true}}) {
    const media::RgbToYuvWeights weights = media::rgb_to_yuv_weights(encoding);
    for (const Size& s : kSizes) {
      // Eight spare bytes per line make the pitch differ from the width in bytes, so a version
      // that steps by the wrong one reads other pixels.
      const int pitch = 4 * s.w + 8, cw = (s.w + 1) / 2, ch = (s.h + 1) / 2;
      const std::vector<uint8_t> rgb = noise(static_cast<size_t>(pitch * s.h), 5);
      for (const auto& [first, last] : {std::pair{0, s.h}, std::pair{s.h / 2 / 2 * 2, s.h}}) {
        // One buffer holds all three planes: 7x5 needs 35 luma bytes and twice 4*3 chroma bytes,
        // 59 in all. Both copies start as 0x55, so a write to lines outside the range shows up as
        // a difference.
        std::vector<uint8_t> want(static_cast<size_t>(s.w * s.h + 2 * cw * ch), 0x55), got = want;
        const auto planes = [&](std::vector<uint8_t>& b) {
          return media::Yuv420Planes{b.data(), b.data() + s.w * s.h, b.data() + s.w * s.h + cw * ch, s.w, cw, cw};
        };
        plain.rgb32_to_yuv420(rgb.data(), pitch, s.w, s.h, planes(want), weights, first, last);
        tested.rgb32_to_yuv420(rgb.data(), pitch, s.w, s.h, planes(got), weights, first, last);
        ASSERT_EQ(got, want) << s.w << "x" << s.h << " lines " << first << ".." << last;
      }
    }
  }
}

TEST_P(ColourDspLevels, YuvToRgbMatchesThePlainVersion) {
  const media::ColourDsp plain = media::colour_dsp_for(0), tested = media::colour_dsp_for(GetParam());
  for (const media::YuvEncoding encoding : {media::YuvEncoding{}, media::YuvEncoding{media::YuvMatrix::kBt709, true}}) {
    const media::YuvToRgbWeights weights = media::yuv_to_rgb_weights(encoding);
    for (const Size& s : kSizes) {
      const int cw = (s.w + 1) / 2, ch = (s.h + 1) / 2, pitch = 4 * s.w + 12;
      // Each plane has its own seed, so swapped planes cannot give the same picture.
      const std::vector<uint8_t> y = noise(static_cast<size_t>(s.w * s.h), 7),
                                 u = noise(static_cast<size_t>(cw * ch), 8), v = noise(static_cast<size_t>(cw * ch), 9);
      for (const auto& [first, last] : {std::pair{0, s.h}, std::pair{s.h / 2 / 2 * 2, s.h}}) {
        // The fill covers the 12 spare bytes of each line too, so the comparison also catches a
        // version that writes past the end of a line into them.
        std::vector<uint8_t> want(static_cast<size_t>(pitch * s.h), 0xA5), got = want;
        plain.yuv420_to_rgb32(y.data(), s.w, u.data(), cw, v.data(), cw, s.w, s.h, want.data(), pitch, weights, first,
                              last);
        tested.yuv420_to_rgb32(y.data(), s.w, u.data(), cw, v.data(), cw, s.w, s.h, got.data(), pitch, weights, first,
                               last);
        ASSERT_EQ(got, want) << s.w << "x" << s.h << " lines " << first << ".." << last;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CpuLevels, ColourDspLevels, testing::ValuesIn(base::cpu_flag_levels()));

}  // namespace
