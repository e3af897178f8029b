/*
 * Checks the coverage map built from a one-bit text surface, two bytes for each frame pixel: t for
 * text, h for halo. TestSurface supplies the pixels, build() turns them into a map with the kernel
 * under test, and at() picks entries out. One suite runs small cases through four ways of calling
 * the builders; another compares the fast kernel with the reference, byte for byte, at each CPU
 * level. Separate tests pin coverage_region and the RectSet that hands drawn rectangles from one
 * frame to the next.
 */
#include "text/coverage_build.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/cpu_flags.h"
#include "tests/text/test_surface.h"

using namespace text;

namespace {

using Map = std::vector<uint8_t>;

// The whole-surface and tight variants differ only in the rectangle reported as drawn: a loose one
// and the exact bounding box must give the same map. The plain variant repeats the tight one with
// the table for no CPU flags.
enum class Kernel { kReference, kFastWholeSurface, kFastTight, kFastTightPlain };

// GoogleTest appends this to each test's name, so results must be unique and hold only letters,
// digits and underscores; a new Kernel needs its own case.
std::string kernel_name(const testing::TestParamInfo<Kernel>& info) {
  switch (info.param) {
    case Kernel::kReference:
      return "Reference";
    case Kernel::kFastWholeSurface:
      return "FastWholeSurface";
    case Kernel::kFastTight:
      return "FastTight";
    case Kernel::kFastTightPlain:
      return "FastTightPlain";
  }
  return "";
}

// The bounding box of the set pixels, in surface pixels.
PixelRect set_pixels(const TestSurface& s) {
  PixelRect box;
  for (int64_t y = 0; y < s.height_lines(); ++y)
    for (int64_t x = 0; x < s.width_pixels(); ++x)
      if (s.bytes[static_cast<size_t>(y * s.pitch + x / 8)] & (0x80 >> (x % 8)))
        box = box.united(PixelRect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + 1),
                                   static_cast<int32_t>(y + 1)});
  return box;
}

RectSet one(const PixelRect& r) {
  RectSet set;
  set.add(r);
  return set;
}

Map build(Kernel kernel, const TestSurface& s) {
  // The reference must write every entry, so it starts from 0xAB, where a skipped byte would show.
  // The fast kernel is told that nothing was drawn before, which holds only for a map of zeros.
  Map map(2 * static_cast<size_t>(s.width) * static_cast<size_t>(s.height), kernel == Kernel::kReference ? 0xAB : 0);
  switch (kernel) {
    case Kernel::kReference:
      build_coverage_reference(s.view(), map.data());
      break;
    case Kernel::kFastWholeSurface:
      build_coverage_fast(
          s.view(),
          one(PixelRect{0, 0, static_cast<int32_t>(s.width_pixels()), static_cast<int32_t>(s.height_lines())}),
          RectSet{}, map.data());
      break;
    case Kernel::kFastTight:
      build_coverage_fast(s.view(), one(set_pixels(s)), RectSet{}, map.data());
      break;
    case Kernel::kFastTightPlain:
      build_coverage_fast(s.view(), one(set_pixels(s)), RectSet{}, map.data(), text_dsp_for(0));
      break;
  }
  return map;
}

// One map entry in 64ths: a block has 8 x 8 = 64 surface pixels, so a single text pixel counts 1
// in t.
struct Entry {
  int t, h;
  bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << "(" << e.t << ", " << e.h << ")"; }

Entry at(const Map& map, int32_t w, int32_t x, int32_t y) {
  // Rows of w entries, two bytes each: in a map 5 wide, (2, 2) starts at byte 2 * (2 * 5 + 2) =
  // 24.
  const size_t i = 2 * (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x));
  return {map[i], map[i + 1]};
}

class CoverageBuild : public testing::TestWithParam<Kernel> {};

struct SinglePixelCase {
  int position, line;
  Entry around[3][3];  // [y - 1 .. y + 1][x - 1 .. x + 1]
};

// One set surface pixel; the 3 x 3 entries around its frame pixel, (0, 0) elsewhere.
const SinglePixelCase kSinglePixelCases[] = {
    {3, 2, {{{0, 0}, {0, 40}, {0, 15}}, {{0, 32}, {1, 63}, {0, 40}}, {{0, 12}, {0, 24}, {0, 15}}}},
    {0, 0, {{{0, 0}, {0, 56}, {0, 8}}, {{0, 8}, {1, 63}, {0, 64}}, {{0, 1}, {0, 8}, {0, 8}}}},
    {7, 7, {{{0, 0}, {0, 0}, {0, 8}}, {{0, 64}, {1, 63}, {0, 8}}, {{0, 64}, {0, 64}, {0, 8}}}},
};

TEST_P(CoverageBuild, SinglePixelNeighbourhoods) {
  // Frame sizes on both sides of the 16-pixel strips of the fast kernel.
  for (const auto& [w, h, px, py] : {std::tuple{7, 6, 3, 2}, std::tuple{40, 5, 17, 2}, std::tuple{19, 9, 15, 7}}) {
    // px and py keep at least one pixel from every border, so all nine entries exist. With px 15
    // in the 19-wide frame, the right neighbour 16 already belongs to the next strip.
    for (const SinglePixelCase& c : kSinglePixelCases) {
      TestSurface s(w, h);
      s.set_in_block(px, py, c.position, c.line);
      const Map map = build(GetParam(), s);
      for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
          const int dx = x - px, dy = y - py;
          const Entry want = (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) ? c.around[dy + 1][dx + 1] : Entry{0, 0};
          EXPECT_EQ(at(map, w, x, y), want)
              << "pixel " << c.position << "," << c.line << " at " << x << "," << y << " in " << w << "x" << h;
        }
      }
    }
  }
}

TEST_P(CoverageBuild, FullBlockIsAllText) {
  TestSurface s(5, 5);
  for (int b = 0; b < 8; ++b)
    for (int p = 0; p < 8; ++p) s.set_in_block(2, 2, p, b);
  const Map map = build(GetParam(), s);
  EXPECT_EQ(at(map, 5, 2, 2), (Entry{64, 0}));
}

// One text pixel is enough to turn the rest of its block into halo, so t + h is 64 however few are
// set. Draws may repeat a pixel, hence t is only required to be positive, not equal to n.
TEST_P(CoverageBuild, AnyTextInABlockCoversItWithTextAndHalo) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 50; ++trial) {
    TestSurface s(3, 3);
    const int n = 1 + static_cast<int>(rng() % 63);
    for (int i = 0; i < n; ++i) s.set_in_block(1, 1, static_cast<int>(rng() % 8), static_cast<int>(rng() % 8));
    const Entry e = at(build(GetParam(), s), 3, 1, 1);
    EXPECT_GT(e.t, 0);
    EXPECT_EQ(e.t + e.h, 64);
  }
}

TEST_P(CoverageBuild, OuterMarginsAreNeverRead) {
  const int32_t w = 6, h = 4;
  TestSurface s(w, h);
  for (int64_t y = 0; y < s.height_lines(); ++y) {
    for (int64_t x = 0; x < s.width_pixels(); ++x) {
      const bool outer = x < 8 || x >= 8 * w + 24 || y < 4 || y >= 8 * h + 20;
      if (outer) s.set(x, y);
    }
  }
  const Map map = build(GetParam(), s);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) EXPECT_EQ(at(map, w, x, y), (Entry{0, 0})) << x << "," << y;
}

// Text in the inner margin shows only as halo, and only on the edge pixels next to it.
TEST_P(CoverageBuild, InnerMarginsAddHaloToEdgePixelsOnly) {
  // Both are constants, so the lambdas below can use them without a capture; a capture would stop
  // them from converting to the plain function pointer edge.
  const int32_t w = 6, h = 5;
  struct Band {
    const char* name;
    int64_t x0, x1, y0, y1;              // surface pixels set, half-open
    bool (*edge)(int32_t x, int32_t y);  // frame pixels allowed to get halo
  };
  const Band bands[] = {
      {"left", 8, 16, 12, 8 * h + 12, [](int32_t x, int32_t) { return x == 0; }},
      {"right", 8 * w + 16, 8 * w + 24, 12, 8 * h + 12, [](int32_t x, int32_t) { return x == w - 1; }},
      {"top", 16, 8 * w + 16, 4, 12, [](int32_t, int32_t y) { return y == 0; }},
      {"bottom", 16, 8 * w + 16, 8 * h + 12, 8 * h + 20, [](int32_t, int32_t y) { return y == h - 1; }},
  };
  for (const Band& band : bands) {
    TestSurface s(w, h);
    for (int64_t y = band.y0; y < band.y1; ++y)
      for (int64_t x = band.x0; x < band.x1; ++x) s.set(x, y);
    const Map map = build(GetParam(), s);
    // Guards against a map that stays empty, which would satisfy both checks inside the loop.
    int with_halo = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const Entry e = at(map, w, x, y);
        EXPECT_EQ(e.t, 0) << band.name << " " << x << "," << y;
        if (!band.edge(x, y)) {
          EXPECT_EQ(e.h, 0) << band.name << " " << x << "," << y;
        }
        with_halo += e.h > 0;
      }
    }
    EXPECT_GT(with_halo, 0) << band.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, CoverageBuild,
                         testing::Values(Kernel::kReference, Kernel::kFastWholeSurface, Kernel::kFastTight,
                                         Kernel::kFastTightPlain),
                         kernel_name);

TEST(CoverageRegion, CoversExactlyThePixelsThatReadTheRectangle) {
  const int32_t w = 30, h = 20;
  std::mt19937 rng(3);
  for (int trial = 0; trial < 200; ++trial) {
    const int32_t x = static_cast<int32_t>(rng() % (8 * w + 32)), y = static_cast<int32_t>(rng() % (8 * h + 32));
    const PixelRect region = coverage_region(PixelRect{x, y, x + 1, y + 1}, w, h);
    for (int32_t fy = 0; fy < h; ++fy) {
      for (int32_t fx = 0; fx < w; ++fx) {
        const bool reads = x / 8 >= fx + 1 && x / 8 <= fx + 3 && y >= 8 * fy + 4 && y <= 8 * fy + 27;
        const bool inside = fx >= region.left && fx < region.right && fy >= region.top && fy < region.bottom;
        EXPECT_EQ(inside, reads) << x << "," << y << " -> " << fx << "," << fy;
      }
    }
  }
}

// Random text-like patches in random places, frame after frame, over one map:
// the fast kernel must wipe what it left before and match the plain rule.
// Every kernel table this processor can run: plain, then each SIMD level.
class CoverageBuildFast : public testing::TestWithParam<uint32_t> {};

TEST_P(CoverageBuildFast, MatchesReferenceOnRandomSurfaces) {
  const TextDsp dsp = text_dsp_for(GetParam());
  std::mt19937 rng(11);
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{17, 9}, std::pair{64, 48}, std::pair{83, 31}, std::pair{33, 4},
                             std::pair{150, 90}}) {
    TestSurface s(w, h);
    // This map and previous live on from frame to frame while the surface is redrawn from nothing:
    // each call gets the set the last one returned, so it can wipe its old output.
    Map fast(2 * static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    Map reference(fast.size());
    RectSet previous;
    for (int frame = 0; frame < 25; ++frame) {
      std::fill(s.bytes.begin(), s.bytes.end(), 0);
      const int64_t sw = s.width_pixels(), sh = s.height_lines();
      RectSet drawn;
      // Up to more patches than the set holds, so that full sets merge too.
      const int patches = static_cast<int>(rng() % 22);
      for (int p = 0; p < patches; ++p) {
        const int64_t x0 = static_cast<int64_t>(rng() % static_cast<uint32_t>(sw));
        const int64_t y0 = static_cast<int64_t>(rng() % static_cast<uint32_t>(sh));
        const int64_t x1 = std::min<int64_t>(sw, x0 + 1 + rng() % 90), y1 = std::min<int64_t>(sh, y0 + 1 + rng() % 90);
        // Density 0 leaves a patch blank though its rectangle is still reported: drawn may cover
        // more than the set pixels, never less.
        const uint32_t density = rng() % 100;
        for (int64_t y = y0; y < y1; ++y)
          for (int64_t x = x0; x < x1; ++x)
            if (rng() % 100 < density) s.set(x, y);
        drawn.add(PixelRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                            static_cast<int32_t>(y1)});
      }
      build_coverage_reference(s.view(), reference.data());
      previous = build_coverage_fast(s.view(), drawn, previous, fast.data(), dsp);
      ASSERT_EQ(fast, reference) << w << "x" << h << " frame " << frame;
    }
  }
}

TEST(RectSet, MembersStayDisjointAndCoverEverythingAdded) {
  std::mt19937 rng(17);
  for (int trial = 0; trial < 50; ++trial) {
    RectSet set;
    std::vector<PixelRect> added;
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      const int32_t x = static_cast<int32_t>(rng() % 200), y = static_cast<int32_t>(rng() % 200);
      const PixelRect r{x, y, x + 1 + static_cast<int32_t>(rng() % 30), y + 1 + static_cast<int32_t>(rng() % 30)};
      set.add(r);
      added.push_back(r);
    }
    // Adding beyond the cap merges members, which may cover extra pixels, so the last loop only
    // checks that nothing added was lost.
    ASSERT_LE(set.size(), RectSet::kMaxRects);
    for (const PixelRect* a = set.begin(); a != set.end(); ++a)
      for (const PixelRect* b = a + 1; b != set.end(); ++b) EXPECT_FALSE(a->intersects(*b));
    for (const PixelRect& r : added)
      for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) ASSERT_TRUE(covers(set, x, y)) << x << "," << y;
  }
}

TEST_P(CoverageBuildFast, MatchesReferenceOnDenseNoise) {
  std::mt19937 rng(5);
  TestSurface s(45, 13);
  // ANDing two draws leaves each bit set one time in four, so text and gaps mix inside the blocks.
  for (auto& b : s.bytes) b = static_cast<uint8_t>(rng() & rng());
  // Keep the line padding clear, as the overlay does.
  for (int64_t y = 0; y < s.height_lines(); ++y)
    for (int64_t c = s.width + 4; c < s.pitch; ++c) s.bytes[static_cast<size_t>(y * s.pitch + c)] = 0;
  Map fast(2 * 45 * 13, 0), reference(fast.size());
  build_coverage_reference(s.view(), reference.data());
  build_coverage_fast(
      s.view(), one(PixelRect{0, 0, static_cast<int32_t>(s.width_pixels()), static_cast<int32_t>(s.height_lines())}),
      RectSet{}, fast.data(), text_dsp_for(GetParam()));
  EXPECT_EQ(fast, reference);
}

INSTANTIATE_TEST_SUITE_P(CpuLevels, CoverageBuildFast, testing::ValuesIn(base::cpu_flag_levels()));

}  // namespace
