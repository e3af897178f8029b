// Every version of the colour conversions this processor runs gives the
// plain version's bytes, on odd sizes and partial line ranges.
#include "colour/colour_dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/cpu_flags.h"

namespace {

struct Size {
  int w, h;
};

// Odd widths and heights leave a last chroma sample that covers a single column or line, and
// widths such as 33 and 101 leave a tail after any power-of-two group of pixels.
constexpr Size kSizes[] = {{1, 1}, {2, 2}, {7, 5}, {33, 9}, {64, 6}, {101, 17}};

// The fixed seed makes a failing size fail again with the same bytes on the next run.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// The parameter is a set of CPU flags handed to colour_dsp_for; 0 selects the plain version the
// first two tests compare against.
class ColourDspLevels : public testing::TestWithParam<uint32_t> {};

TEST_P(ColourDspLevels, RgbToYuvMatchesThePlainVersion) {
  const colour::ColourDsp plain = colour::colour_dsp_for(0), tested = colour::colour_dsp_for(GetParam());
  for (const colour::YuvEncoding encoding : {colour::YuvEncoding{}, colour::YuvEncoding{colour::YuvMatrix::kBt709, true}}) {
    const colour::RgbToYuvWeights weights = colour::rgb_to_yuv_weights(encoding);
    for (const Size& s : kSizes) {
      const int pitch = 4 * s.w + 8, cw = (s.w + 1) / 2, ch = (s.h + 1) / 2;
      const std::vector<uint8_t> rgb = noise(static_cast<size_t>(pitch * s.h), 5);
      // The second range starts at half the height rounded down to an even line, so it never
      // splits two lines that share chroma: 17 lines start at 8, 6 lines at 2. Heights 1 and 2
      // give 0, the whole picture again.
      for (const auto& [first, last] : {std::pair{0, s.h}, std::pair{s.h / 2 / 2 * 2, s.h}}) {
        // One buffer holds Y, then U, then V, with the same fill in both copies. Comparing it
        // whole also catches a version that writes lines before first which the plain one leaves
        // alone.
        std::vector<uint8_t> want(static_cast<size_t>(s.w * s.h + 2 * cw * ch), 0x55), got = want;
        const auto planes = [&](std::vector<uint8_t>& b) {
          return colour::Yuv420Planes{b.data(), b.data() + s.w * s.h, b.data() + s.w * s.h + cw * ch, s.w, cw, cw};
        };
        plain.rgb32_to_yuv420(rgb.data(), pitch, s.w, s.h, planes(want), weights, first, last);
        tested.rgb32_to_yuv420(rgb.data(), pitch, s.w, s.h, planes(got), weights, first, last);
        ASSERT_EQ(got, want) << s.w << "x" << s.h << " lines " << first << ".." << last;
      }
    }
  }
}

TEST_P(ColourDspLevels, YuvToRgbMatchesThePlainVersion) {
  const colour::ColourDsp plain = colour::colour_dsp_for(0), tested = colour::colour_dsp_for(GetParam());
  for (const colour::YuvEncoding encoding : {colour::YuvEncoding{}, colour::YuvEncoding{colour::YuvMatrix::kBt709, true}}) {
    const colour::YuvToRgbWeights weights = colour::yuv_to_rgb_weights(encoding);
    for (const Size& s : kSizes) {
      const int cw = (s.w + 1) / 2, ch = (s.h + 1) / 2, pitch = 4 * s.w + 12;
      const std::vector<uint8_t> y = noise(static_cast<size_t>(s.w * s.h), 7),
                                 u = noise(static_cast<size_t>(cw * ch), 8), v = noise(static_cast<size_t>(cw * ch), 9);
      for (const auto& [first, last] : {std::pair{0, s.h}, std::pair{s.h / 2 / 2 * 2, s.h}}) {
        // The 12 padding bytes at the end of each row are compared too, so a wide store running
        // past the last pixel shows up unless the plain version writes the same there.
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

// Planar YUV of every layout and depth against the conversion written out
// one pixel at a time in 64-bit sums, as its header defines it.
TEST_P(ColourDspLevels, PlanarYuvToRgbMatchesTheDefinition) {
  const colour::ColourDsp tested = colour::colour_dsp_for(GetParam());
  struct Layout {
    int sx, sy;
  };
  // The shifts halve chroma across (sx) and down (sy): 1,1 is 4:2:0, 1,0 is 4:2:2 and 0,0 is
  // 4:4:4.
  for (const Layout layout : {Layout{1, 1}, Layout{1, 0}, Layout{0, 1}, Layout{0, 0}})
    for (const int depth : {8, 10, 12, 16})
      for (const colour::YuvEncoding encoding :
           {colour::YuvEncoding{}, colour::YuvEncoding{colour::YuvMatrix::kBt2020, true}}) {
        const colour::YuvToRgbWeights w = colour::yuv_to_rgb_weights(encoding, depth);
        for (const Size& s : kSizes) {
          const int bytes = depth > 8 ? 2 : 1;
          // Adding the shift before shifting rounds up: a width of 7 has 4 chroma columns when
          // halved and 7 when not.
          const int cw = (s.w + layout.sx) >> layout.sx, ch = (s.h + layout.sy) >> layout.sy;
          std::mt19937 rng(static_cast<uint32_t>(depth * 100 + s.w));
          auto plane = [&](int w, int h) {
            std::vector<uint8_t> p(static_cast<size_t>(w * h * bytes));
            // Samples cover the full range of the depth, beyond the limited-range levels too, so
            // clamping is exercised. Above 8 bits each takes two bytes, low byte first.
            for (size_t i = 0; i < p.size(); i += bytes) {
              const uint32_t v = rng() % (1u << depth);
              p[i] = static_cast<uint8_t>(v);
              if (bytes == 2) p[i + 1] = static_cast<uint8_t>(v >> 8);
            }
            return p;
          };
          const std::vector<uint8_t> y = plane(s.w, s.h), u = plane(cw, ch), v = plane(cw, ch);
          const colour::PlanarYuv in{{y.data(), u.data(), v.data()}, {s.w * bytes, cw * bytes, cw * bytes},
                                    depth, layout.sx, layout.sy};
          // Here pitch counts samples, while the strides given to PlanarYuv above count bytes; the
          // multiplication by bytes makes up the difference.
          auto sample = [&](const std::vector<uint8_t>& p, int pitch, int x, int line) -> int64_t {
            const size_t at = static_cast<size_t>(line * pitch + x) * bytes;
            return bytes == 2 ? p[at] | p[at + 1] << 8 : p[at];
          };
          const int pitch = 4 * s.w + 12;
          // Rounded down to a whole chroma line: for 6 lines it is 2 when chroma is halved
          // vertically and 3 when it is not.
          const int first = (s.h / 2) >> layout.sy << layout.sy;
          // Lines before first and the row padding keep 0xA5 in want, so the kernel must leave
          // them untouched.
          std::vector<uint8_t> want(static_cast<size_t>(pitch * s.h), 0xA5), got = want;
          for (int line = first; line < s.h; ++line)
            for (int x = 0; x < s.w; ++x) {
              const int64_t luma = (sample(y, s.w, x, line) - w.y_offset) * w.y;
              const int64_t cu = sample(u, cw, x >> layout.sx, line >> layout.sy) - w.c_offset;
              const int64_t cv = sample(v, cw, x >> layout.sx, line >> layout.sy) - w.c_offset;
              // Half of the divisor, added before the shift, makes it round to nearest instead of
              // down.
              const int64_t round = int64_t{1} << (w.shift - 1);
              uint8_t* px = want.data() + static_cast<size_t>((s.h - 1 - line) * pitch + 4 * x);
              px[0] = static_cast<uint8_t>(std::clamp<int64_t>((luma + w.bu * cu + round) >> w.shift, 0, 255));
              px[1] = static_cast<uint8_t>(
                  std::clamp<int64_t>((luma + w.gu * cu + w.gv * cv + round) >> w.shift, 0, 255));
              px[2] = static_cast<uint8_t>(std::clamp<int64_t>((luma + w.rv * cv + round) >> w.shift, 0, 255));
              px[3] = 0;
            }
          tested.planar_yuv_to_rgb32(in, s.w, s.h, got.data(), pitch, w, first, s.h);
          ASSERT_EQ(got, want) << s.w << "x" << s.h << " depth " << depth << " chroma shift " << layout.sx << ","
                               << layout.sy << " from line " << first;
        }
      }
}

INSTANTIATE_TEST_SUITE_P(CpuLevels, ColourDspLevels, testing::ValuesIn(base::cpu_flag_levels()));

}  // namespace
