/*
 * Exercises TextOverlay from drawing to blended frame: text or single bits go onto a surface,
 * Apply turns that into a map of two bytes per frame pixel, and the map blends two colours into an
 * RGB32 frame. Patterned frames of equal size and seed start out equal, so whole buffers can be
 * compared. Expected results come from hand-worked values, from measuring the ink of real text, or
 * from a second overlay on the reference kernels. Drawing starts with GetDC, because Apply
 * rebuilds the map only after that call.
 */
#include "text/text_overlay.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/text/test_surface.h"
#include "text/memory_context.h"
#include "text/rgb32_blend.h"

using namespace text;

namespace {

constexpr uint32_t kYellow = 0xFFFF00, kBlack = 0x000000;
constexpr RECT kWholeSurface{0, 0, 0x7FFF, 0x7FFF};

VideoInfo rgb32(int32_t w, int32_t h) {
  VideoInfo vi;
  vi.width = w;
  vi.height = h;
  vi.pixel_type = CS_BGR32;
  return vi;
}

// A frame with a different value in every byte, fourth bytes included.
PVideoFrame patterned_frame(int32_t w, int32_t h, uint32_t seed = 1) {
  // The row is rounded up to 16 bytes and 16 more are added, so at least 16 spare bytes follow the
  // pixels: w = 37 takes 148, then 160, then 176. The padding is patterned and compared too, so a
  // write past the last pixel shows up.
  const int32_t pitch = (4 * w + 15) / 16 * 16 + 16;
  auto* f = new TestFrame(w, h, pitch);
  std::mt19937 rng(seed);
  for (auto& b : f->data()) b = static_cast<uint8_t>(rng());
  return PVideoFrame(f);
}

std::vector<uint8_t> bytes_of(const PVideoFrame& f) { return static_cast<TestFrame*>(f.get())->data(); }

// Bypasses the text calls, so it has to record the pixel as drawn itself: the fast build takes the
// surface as 0 outside the drawn rectangles and would miss the bit. Bit 7 is leftmost, so x = 35
// sets 0x10 in byte 4.
void set_surface_pixel(TextOverlay& o, int32_t x, int32_t y) {
  o.bits[y * o.dc->pitch() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  o.dc->mark_drawn(PixelRect{x, y, x + 1, y + 1});
}

// One frame's drawing as the readouts do it.
void draw_lines(TextOverlay& o, const std::vector<std::pair<int32_t, const char*>>& lines, uint32_t align = 24) {
  DrawingContext* dc = o.GetDC();
  SetTextAlign(dc, align);
  FillRect(dc, &kWholeSurface, GetStockObject(BLACK_BRUSH));
  for (const auto& [y, text] : lines) TextOutA(dc, 32, y, text, static_cast<int32_t>(std::strlen(text)));
  GdiFlush();
}

TEST(TextOverlay, ValidForOrdinaryAndEmptyFramesOnly) {
  EXPECT_TRUE(TextOverlay(64, 48, "Arial", 128).valid());
  EXPECT_TRUE(TextOverlay(1920, 1080, "Arial", 0).valid());
  EXPECT_FALSE(TextOverlay(-5, 48, "Arial", 128).valid());
  EXPECT_FALSE(TextOverlay(64, INT_MIN, "Arial", 128).valid());
  EXPECT_FALSE(TextOverlay(200000, 200000, "Arial", 128).valid());
  EXPECT_FALSE(TextOverlay(INT_MAX, 2, "Arial", 128).valid());

  // No frame, no map: drawing and blending are harmless.
  TextOverlay empty(0, 0, "Arial", 128);
  ASSERT_TRUE(empty.valid());
  draw_lines(empty, {{20, "x"}});
  PVideoFrame frame = patterned_frame(1, 1);
  const auto before = bytes_of(frame);
  empty.Apply(rgb32(0, 0), frame, frame->GetPitch(), kYellow, kBlack);
  EXPECT_EQ(bytes_of(frame), before);

  // An invalid overlay blends nothing and hands out no context.
  TextOverlay absurd(-1, -1, "Arial", 128);
  EXPECT_EQ(absurd.GetDC(), nullptr);
  absurd.Apply(rgb32(1, 1), frame, frame->GetPitch(), kYellow, kBlack);
  EXPECT_EQ(bytes_of(frame), before);
}

TEST(TextOverlay, ClearSurfaceLeavesEveryByteUnchanged) {
  TextOverlay o(37, 21, "Arial", 128);
  PVideoFrame frame = patterned_frame(37, 21);
  const auto before = bytes_of(frame);
  draw_lines(o, {});
  o.Apply(rgb32(37, 21), frame, frame->GetPitch(), kYellow, kBlack);
  EXPECT_EQ(bytes_of(frame), before);
  // Text drawn, then cleared on the next frame.
  draw_lines(o, {{128, "Ch1: 5"}});
  PVideoFrame drawn = patterned_frame(37, 21);
  o.Apply(rgb32(37, 21), drawn, drawn->GetPitch(), kYellow, kBlack);
  EXPECT_NE(bytes_of(drawn), before);
  draw_lines(o, {});
  // Passes only if the entries of the earlier text are gone from the map as well as from the
  // surface.
  o.Apply(rgb32(37, 21), frame, frame->GetPitch(), kYellow, kBlack);
  EXPECT_EQ(bytes_of(frame), before);
}

TEST(TextOverlay, OnlyRgb32FramesAreTouched) {
  TextOverlay o(20, 20, "Arial", 128);
  draw_lines(o, {{128, "88"}});
  PVideoFrame frame = patterned_frame(20, 20);
  const auto before = bytes_of(frame);
  VideoInfo yuy2 = rgb32(20, 20);
  yuy2.pixel_type = CS_YUY2;
  o.Apply(yuy2, frame, frame->GetPitch(), kYellow, kBlack);
  VideoInfo rgb24 = rgb32(20, 20);
  rgb24.pixel_type = CS_BGR24;
  o.Apply(rgb24, frame, frame->GetPitch(), kYellow, kBlack);
  EXPECT_EQ(bytes_of(frame), before);
  // The control: the same overlay does change an RGB32 frame, so the equality above is not owed to
  // an empty surface.
  o.Apply(rgb32(20, 20), frame, frame->GetPitch(), kYellow, kBlack);
  EXPECT_NE(bytes_of(frame), before);
}

// Surface point (32, 128) is frame column 2, picture line 14 from the top,
// memory row H - 15.
TEST(TextOverlay, SurfacePointsMapToFramePixels) {
  const int32_t w = 8, h = 20;
  TextOverlay o(w, h, "Arial", 128);
  o.GetDC();
  set_surface_pixel(o, 32, 128);
  auto* f = new TestFrame(w, h, 4 * w, 0);
  PVideoFrame frame(f);
  o.Apply(rgb32(w, h), frame, 4 * w, 0xFFFFFF, 0x000000);
  const uint8_t* entry = o.coverage.get() + 2 * (14 * w + 2);
  EXPECT_EQ(entry[0], 1);
  // The block has ink, so all 8 neighbourhood masks are full: 8 * 8 = 64, less the one text pixel.
  EXPECT_EQ(entry[1], 63);
  for (int32_t row = 0; row < h; ++row) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t blue = f->data()[row * 4 * w + 4 * x];
      // (0 * 0 + 1 * 255 + 63 * 0) >> 6 = 3; the halo is black over black.
      EXPECT_EQ(blue, (row == h - 15 && x == 2) ? 3 : 0) << row << "," << x;
    }
  }
}

// A calibration line at (32, 128): its lowest text line is picture line 14,
// and it starts in the frame column of its leftmost ink.
TEST(TextOverlay, BaselineAndLeftEdgeOfRealText) {
  const int32_t w = 64, h = 40;
  TextOverlay o(w, h, "Arial", 128);
  draw_lines(o, {{128, "HHH"}});
  PVideoFrame frame = patterned_frame(w, h);
  o.Apply(rgb32(w, h), frame, frame->GetPitch(), kYellow, kBlack);
  int32_t lowest = -1, leftmost = w;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (o.coverage[2 * (y * w + x)] > 0) {
        lowest = std::max(lowest, y);
        leftmost = std::min(leftmost, x);
      }
  EXPECT_EQ(lowest, 14);
  int32_t ink_left = o.dc->width_pixels();
  for (int32_t y = 0; y < o.dc->height_lines(); ++y)
    for (int32_t x = 0; x < o.dc->width_pixels(); ++x)
      if ((o.bits[y * o.dc->pitch() + x / 8] >> (7 - x % 8)) & 1) ink_left = std::min(ink_left, x);
  EXPECT_GE(ink_left, 32);
  // Frame column x covers surface byte x + 2, so ink at 32 gives column 2 and ink at 40 gives
  // column 3; the limit of 3 below means that the ink starts left of 48.
  EXPECT_EQ(leftmost, (ink_left - 16) / 8);
  EXPECT_LE(leftmost, 3);
}

TEST(TextOverlay, TextAtTheOriginStaysInTheMargin) {
  TextOverlay o(30, 20, "Arial", 128);
  draw_lines(o, {{0, "Ch1: 5"}});  // left end 32; baseline 0: the glyphs lie above the surface
  DrawingContext* dc = o.GetDC();
  TextOutA(dc, 0, 0, "8", 1);
  PVideoFrame frame = patterned_frame(30, 20);
  const auto before = bytes_of(frame);
  o.Apply(rgb32(30, 20), frame, frame->GetPitch(), kYellow, kBlack);
  EXPECT_EQ(bytes_of(frame), before);
}

TEST(TextOverlay, MapIsRebuiltOnlyAfterGetDC) {
  const int32_t w = 48, h = 30;
  TextOverlay o(w, h, "Arial", 128);
  draw_lines(o, {{128, "12"}});
  PVideoFrame a = patterned_frame(w, h, 3), b = patterned_frame(w, h, 3);
  o.Apply(rgb32(w, h), a, a->GetPitch(), kYellow, kBlack);
  // More text on the context taken before: not seen until GetDC again.
  TextOutA(o.dc.get(), 32, 200, "34", 2);
  o.Apply(rgb32(w, h), b, b->GetPitch(), kYellow, kBlack);
  EXPECT_EQ(bytes_of(a), bytes_of(b));
  PVideoFrame c = patterned_frame(w, h, 3);
  o.GetDC();
  o.Apply(rgb32(w, h), c, c->GetPitch(), kYellow, kBlack);
  EXPECT_NE(bytes_of(c), bytes_of(a));
}

TEST(TextOverlay, SecondApplyOnOneFrameBlendsAgain) {
  const int32_t w = 48, h = 30;
  TextOverlay o(w, h, "Arial", 128);
  draw_lines(o, {{128, "12"}});
  PVideoFrame frame = patterned_frame(w, h, 9);
  // Copied before the first Apply, then blended twice with the overlay's own map. The second pass
  // works on the output of the first, so an Apply that skipped a frame it had already done would
  // fail here.
  std::vector<uint8_t> want = bytes_of(frame);
  o.Apply(rgb32(w, h), frame, frame->GetPitch(), 0x3080F0, 0x102030);
  o.Apply(rgb32(w, h), frame, frame->GetPitch(), 0x3080F0, 0x102030);
  const int pitch = frame->GetPitch();
  for (int pass = 0; pass < 2; ++pass)
    blend_rgb32(o.coverage.get(), w, h, PixelRect{0, 0, w, h}, want.data(), pitch, 0x3080F0, 0x102030);
  EXPECT_EQ(bytes_of(frame), want);
}

// Frames of a calibration-like readout, the text changing from frame to
// frame: the fast kernels give exactly the plain kernels' frames and maps.
TEST(TextOverlay, FastKernelsMatchReferenceOnRealText) {
  // When a region spans the frame, the widths give whole and partial strips: 720 is 45 strips of
  // 16 but leaves 16 over with strips of 32, 320 divides evenly by both, and 333 leaves 13 either
  // way.
  for (const auto& [w, h] : {std::pair{720, 576}, std::pair{320, 180}, std::pair{333, 97}, std::pair{21, 13}}) {
    TextOverlay fast(w, h, "Arial", 128), plain(w, h, "Arial", 128);
    plain.set_reference_kernels(true);
    std::mt19937 rng(static_cast<uint32_t>(w));
    for (int n = 0; n < 12; ++n) {
      const int lines = static_cast<int>(rng() % 11);
      const uint32_t align = rng() % 2 ? 24u : 30u;
      std::vector<std::string> texts;
      std::vector<std::pair<int32_t, const char*>> layout;
      for (int k = 1; k <= lines; ++k) {
        char buf[64];
        // The language does not fix the order in which these rng() arguments run. The comparison
        // does not depend on it, because each string is formatted once and drawn on both overlays.
        wsprintfA(buf, "Ch%d: %8d %8d %8d", k, static_cast<int>(rng() % 2000) - 1000, -static_cast<int>(rng() % 600),
                  static_cast<int>(rng() % 600));
        texts.emplace_back(buf);
      }
      // Runs only once texts is complete, as layout keeps pointers into its strings and growing
      // the vector may move them. Baselines lie 0 to 63 lines above multiples of 128, so the first
      // is in 65..128.
      for (int k = 0; k < lines; ++k)
        layout.emplace_back(static_cast<int32_t>(128 * (k + 1) - static_cast<int>(rng() % 64)), texts[k].c_str());
      draw_lines(fast, layout, align);
      draw_lines(plain, layout, align);
      PVideoFrame a = patterned_frame(w, h, static_cast<uint32_t>(n)),
                  b = patterned_frame(w, h, static_cast<uint32_t>(n));
      fast.Apply(rgb32(w, h), a, a->GetPitch(), kYellow, kBlack);
      plain.Apply(rgb32(w, h), b, b->GetPitch(), kYellow, kBlack);
      // The map is compared before the frame, so a failure here points to the coverage build and
      // one below to the blend.
      ASSERT_EQ(std::memcmp(fast.coverage.get(), plain.coverage.get(), 2 * static_cast<size_t>(w) * h), 0)
          << w << "x" << h << " frame " << n;
      ASSERT_EQ(bytes_of(a), bytes_of(b)) << w << "x" << h << " frame " << n;
    }
  }
}

// Labels all over the frame, some hanging over its edges, more of them than
// the drawn rectangles hold: the fast kernels still match the plain ones.
TEST(TextOverlay, FastKernelsMatchReferenceOnScatteredLabels) {
  const int32_t w = 400, h = 300;
  TextOverlay fast(w, h, "Arial", 96), plain(w, h, "Arial", 96);
  plain.set_reference_kernels(true);
  std::mt19937 rng(4);
  for (int n = 0; n < 10; ++n) {
    const int labels = static_cast<int>(rng() % 24);
    std::vector<std::tuple<int32_t, int32_t, std::string>> layout;
    for (int k = 0; k < labels; ++k) {
      char buf[16];
      wsprintfA(buf, "%d", static_cast<int>(rng() % 200) - 100);
      // x runs from -100 to 3299 while the frame spans 8 * 400 = 3200 surface columns, and y from
      // -60 to 2539. The remainder is unsigned, so the cast comes before the subtraction.
      layout.emplace_back(static_cast<int32_t>(rng() % (8 * w + 200)) - 100,
                          static_cast<int32_t>(rng() % (8 * h + 200)) - 60, buf);
    }
    for (TextOverlay* o : {&fast, &plain}) {
      DrawingContext* dc = o->GetDC();
      SetTextAlign(dc, TA_CENTER | TA_BASELINE);
      FillRect(dc, &kWholeSurface, GetStockObject(BLACK_BRUSH));
      for (const auto& [x, y, text] : layout) TextOutA(dc, x, y, text.c_str(), static_cast<int32_t>(text.size()));
      GdiFlush();
    }
    PVideoFrame a = patterned_frame(w, h, static_cast<uint32_t>(n)),
                b = patterned_frame(w, h, static_cast<uint32_t>(n));
    fast.Apply(rgb32(w, h), a, a->GetPitch(), kYellow, kBlack);
    plain.Apply(rgb32(w, h), b, b->GetPitch(), kYellow, kBlack);
    ASSERT_EQ(std::memcmp(fast.coverage.get(), plain.coverage.get(), 2 * static_cast<size_t>(w) * h), 0) << n;
    ASSERT_EQ(bytes_of(a), bytes_of(b)) << n;
  }
}

}  // namespace
