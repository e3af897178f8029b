// A drawing laid over textured footage in a panel is, inside the panel, the
// same filter's drawing on a clip of the footage's region, and the footage
// itself everywhere else, byte for byte.
#include "compose/panel_clip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "colour/alpha_recovery.h"
#include "compose/background_clip.h"
#include "compose/overlay_clip.h"
#include "compose/panel_blend.h"
#include "host/video_frame.h"
#include "tests/support/memory_clip.h"
#include "text/rgb32_blend.h"

namespace {

using compose::PanelGeometry;

// Here the row counts in memory, from the bottom. Callers holding a line from the top pass height
// - 1 - line.
uint32_t word(const VideoFrame& f, int x, int memory_row) {
  uint32_t v;
  std::memcpy(&v, f.GetReadPtr() + static_cast<ptrdiff_t>(memory_row) * f.GetPitch() + 4 * x, 4);
  return v;
}

// Draws as the module does, wherever its picture lies: a green bar written as
// whole words, and text coverage of every kind mixed in yellow with a black
// halo, both placed by the picture's size.
class DrawingClip : public IClip {
 public:
  // vi_ is read through the member child_, as the parameter has been moved from by then. This
  // needs child_ to stay declared before vi_, since members are initialised in the order of their
  // declaration.
  explicit DrawingClip(PClip child) : child_(std::move(child)), vi_(child_->GetVideoInfo()) {}
  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override {
    PVideoFrame f = host::copy_frame(*child_->GetFrame(n, env));
    const int w = vi_.width, h = vi_.height;
    // Rows count from the bottom here. On a 40x30 canvas the bar fills rows 7 to 14 and columns 5
    // to 12, and the text fills rows 15 to 27 and columns 20 to 36, so the two never overlap.
    for (int y = h / 4; y < h / 2; ++y)
      for (int x = w / 8; x < w / 3; ++x) std::memcpy(f->GetWritePtr() + y * f->GetPitch() + 4 * x, &kGreen, 4);
    for (int y = h / 2; y < h - 2; ++y)
      for (int x = w / 2; x < w - 3; ++x) {
        // t runs from 0 to 64 and halo from 0 to 64 - t, so their sum never passes 64 and the
        // divisor 65 - t is never zero. At x 20, y 15, n 0: t = 185 % 65 = 55 and halo = 35 % 10 =
        // 5. Adding n changes the coverage from frame to frame, so a drawing taken from the wrong
        // frame shows.
        const uint32_t t = static_cast<uint32_t>(x * 7 + y * 3 + n) % 65, halo = (x + y) % (65 - t);
        uint8_t* p = f->GetWritePtr() + y * f->GetPitch() + 4 * x;
        // Bytes run blue, green, red. The fourth is left as it was, while the bar above overwrites
        // it with 0.
        p[0] = text::blend_channel(p[0], t, halo, 0x00, 0);
        p[1] = text::blend_channel(p[1], t, halo, 0xFF, 0);
        p[2] = text::blend_channel(p[2], t, halo, 0xFF, 0);
      }
    return f;
  }
  bool GetParity(int n) override { return child_->GetParity(n); }
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override {
    child_->GetAudio(buf, start, count, env);
  }
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

 private:
  static constexpr uint32_t kGreen = 0x0000FF00;
  PClip child_;
  VideoInfo vi_;
};

constexpr int kWidth = 96, kHeight = 64, kFrames = 3;

VideoInfo footage_info() {
  // The audio is as long as the video: 48000 * 3 / 25 = 5760 samples, or 1920 a frame.
  return test_support::rgb32_info(kWidth, kHeight, 25, 1, kFrames, 48000, SAMPLE_INT16, 1, 48000 * kFrames / 25);
}

PClip textured_footage() {
  const VideoInfo vi = footage_info();
  std::vector<PVideoFrame> frames;
  for (int n = 0; n < kFrames; ++n) frames.push_back(test_support::pattern_frame(vi, n + 1));
  return PClip(new test_support::MemoryClip(vi, frames, {}));
}

// The footage under the canvas, as a clip of the canvas's size (black where
// the canvas reaches past the picture).
PClip footage_under_canvas(const PClip& footage, const PanelGeometry& g) {
  VideoInfo vi = footage->GetVideoInfo();
  vi.width = g.canvas_width;
  vi.height = g.canvas_height;
  std::vector<PVideoFrame> frames;
  for (int n = 0; n < vi.num_frames; ++n) {
    PVideoFrame src = footage->GetFrame(n, nullptr);
    // The frame starts at zero, so canvas pixels skipped below stay black. With the canvas at
    // 70,40 on the 96x64 picture, those are columns from 26 on and lines from 24 on.
    PVideoFrame f = host::zeroed_frame(vi);
    for (int cy = 0; cy < g.canvas_height; ++cy)
      for (int cx = 0; cx < g.canvas_width; ++cx) {
        const int x = g.left + cx, y = g.top + cy;
        if (x < 0 || y < 0 || x >= g.picture_width || y >= g.picture_height) continue;
        // Two flips with different heights: the source row counts from the bottom of the picture,
        // the target row from the bottom of the canvas.
        const uint32_t v = word(*src, x, g.picture_height - 1 - y);
        std::memcpy(f->GetWritePtr() + (g.canvas_height - 1 - cy) * f->GetPitch() + 4 * cx, &v, 4);
      }
    frames.push_back(f);
  }
  return PClip(new test_support::MemoryClip(vi, frames, {}));
}

struct Canvases {
  PClip black, white;
};

// Draws the same thing twice, over black and over white, which is the pair PanelClip and
// OverlayClip work from. Both backgrounds are of the canvas's full size, even where it is clipped,
// because DrawingClip places its shapes by the size of its picture.
Canvases draw_on_canvases(const PClip& footage, const PanelGeometry& g) {
  auto audio = std::make_shared<compose::SharedAudio>(footage);
  return {PClip(new DrawingClip(PClip(new compose::BackgroundClip(audio, 0x000000, g.canvas_width, g.canvas_height)))),
          PClip(new DrawingClip(PClip(new compose::BackgroundClip(audio, 0xFFFFFF, g.canvas_width, g.canvas_height))))};
}

PanelGeometry geometry(int left, int top, int width, int height) {
  compose::PanelPlacement p;
  // A negative number is an offset from the right or bottom edge, passed on as its magnitude. A
  // left of -60 with a width of 40 puts the canvas at 96 - 40 - 60 = -4. Zero means the left or
  // top edge.
  p.x = {static_cast<double>(std::abs(left)), false, left < 0};
  p.y = {static_cast<double>(std::abs(top)), false, top < 0};
  p.width = {static_cast<double>(width)};
  p.height = compose::PanelLength{static_cast<double>(height)};
  const compose::PanelFit fit = compose::fit_panel(p, kWidth, kHeight);
  // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function that returns
  // void. A bad fit is reported, but the geometry is still returned.
  EXPECT_EQ(fit.fault, "");
  return fit.geometry;
}

TEST(PanelClip, InsideThePanelTheDrawingOverTheFootageRegionOutsideTheFootageItself) {
  const PClip footage = textured_footage();
  // One panel well inside, one clipped at the right and bottom, one clipped at the left and top
  // (its canvas starts at -4,-11), and one covering the picture.
  for (const PanelGeometry& g : {geometry(10, 7, 40, 30), geometry(70, 40, 40, 30), geometry(-60, -45, 40, 30),
                                 geometry(0, 0, kWidth, kHeight)}) {
    const Canvases c = draw_on_canvases(footage, g);
    PClip panel(new compose::PanelClip(footage, c.black, c.white, g, compose::kOpaque));
    // The reference draws straight on the footage's region, with no black and white renders, so it
    // shows what the panel has to reproduce.
    PClip reference(new DrawingClip(footage_under_canvas(footage, g)));
    ASSERT_EQ(panel->GetVideoInfo().width, kWidth);
    for (int n = 0; n < kFrames; ++n) {
      PVideoFrame out = panel->GetFrame(n, nullptr);
      PVideoFrame want = reference->GetFrame(n, nullptr);
      PVideoFrame src = footage->GetFrame(n, nullptr);
      int drawn = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const int row = kHeight - 1 - y;
          const bool inside = x >= g.visible.left && x < g.visible.right && y >= g.visible.top && y < g.visible.bottom;
          const uint32_t got = word(*out, x, row);
          if (!inside) {
            ASSERT_EQ(got, word(*src, x, row)) << "outside the panel at " << x << "," << y;
            continue;
          }
          const uint32_t expected = word(*want, x - g.left, g.canvas_height - 1 - (y - g.top));
          // Equality is exact because yellow with a black halo is a mix the panel blend reproduces
          // without rounding error. The fourth byte is masked off: the bar sets it to 0 in the
          // reference, while the panel keeps the footage's.
          ASSERT_EQ(got & 0xFFFFFF, expected & 0xFFFFFF) << "frame " << n << " at " << x << "," << y;
          drawn += got != word(*src, x, row);
        }
      // More than a tenth of the visible pixels must differ from the footage, over 120 for a whole
      // 40x30 panel. Otherwise a drawing that hardly marks anything would let the comparison pass.
      EXPECT_GT(drawn, g.visible.width() * g.visible.height() / 10) << "the drawing hardly shows";
    }
  }
}

TEST(PanelClip, CropGivesThePanelAloneAndOpacityMixesWithTheFootage) {
  const PClip footage = textured_footage();
  // The canvas starts at 96 - 40 - 70 = -14, so 26 of its 40 columns are visible and the crop is
  // 26x30.
  const PanelGeometry g = geometry(-70, 30, 40, 30);  // clipped at the left
  const Canvases c = draw_on_canvases(footage, g);
  PClip full(new compose::PanelClip(footage, c.black, c.white, g, compose::kOpaque));
  PClip crop(new compose::PanelClip(footage, c.black, c.white, g, compose::kOpaque, true));
  PClip half(new compose::PanelClip(footage, c.black, c.white, g, compose::opacity_weight(0.5)));
  ASSERT_EQ(crop->GetVideoInfo().width, g.visible.width());
  ASSERT_EQ(crop->GetVideoInfo().height, g.visible.height());
  PVideoFrame f = full->GetFrame(1, nullptr), k = crop->GetFrame(1, nullptr), m = half->GetFrame(1, nullptr);
  PVideoFrame src = footage->GetFrame(1, nullptr);
  for (int y = g.visible.top; y < g.visible.bottom; ++y)
    for (int x = g.visible.left; x < g.visible.right; ++x) {
      const int row = kHeight - 1 - y;
      ASSERT_EQ(word(*k, x - g.visible.left, g.visible.bottom - 1 - y), word(*f, x, row)) << x << "," << y;
      for (int ch = 0; ch < 3; ++ch) {
        const int over = (word(*f, x, row) >> (8 * ch)) & 0xFF, under = (word(*src, x, row) >> (8 * ch)) & 0xFF;
        // Doubling avoids halves. With 255 over 0 the midpoint is 127.5, and both 127 and 128 are
        // one away from 255 once doubled.
        ASSERT_LE(std::abs(2 * static_cast<int>((word(*m, x, row) >> (8 * ch)) & 0xFF) - (over + under)), 1)
            << x << "," << y;
      }
    }
}

TEST(OverlayClip, APanelsAlphaLiesAtItsPlaceOnATransparentFrame) {
  const PClip footage = textured_footage();
  // The top is 64 - 30 - 40 = -6, so six canvas lines fall above the picture as well. The visible
  // part runs from 60,0 to 96,24.
  const PanelGeometry g = geometry(60, -40, 40, 30);  // clipped at the right
  const Canvases c = draw_on_canvases(footage, g);
  // No footage goes in: the frame's size comes from the picture size held in the geometry.
  PClip overlay(new compose::OverlayClip(c.black, c.white, g, compose::opacity_weight(0.5)));
  ASSERT_EQ(overlay->GetVideoInfo().width, kWidth);
  ASSERT_EQ(overlay->GetVideoInfo().height, kHeight);
  PVideoFrame out = overlay->GetFrame(2, nullptr);
  PVideoFrame b = c.black->GetFrame(2, nullptr), w = c.white->GetFrame(2, nullptr);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t got = word(*out, x, kHeight - 1 - y);
      if (x < g.visible.left || x >= g.visible.right || y < g.visible.top || y >= g.visible.bottom) {
        ASSERT_EQ(got, 0u) << x << "," << y;
        continue;
      }
      const int canvas_row = g.canvas_height - 1 - (y - g.top);
      uint32_t bw[2] = {word(*b, x - g.left, canvas_row), word(*w, x - g.left, canvas_row)}, want;
      // The expected word is built in two steps: colour and alpha recovered from the black and
      // white pair, in that order, then faded by 128, the weight opacity_weight gives for 0.5.
      // Comparing all four bytes checks alpha too.
      colour::recover_alpha_row(reinterpret_cast<uint8_t*>(&bw[0]), reinterpret_cast<uint8_t*>(&bw[1]),
                                 reinterpret_cast<uint8_t*>(&want), 1);
      compose::fade_alpha_row(reinterpret_cast<uint8_t*>(&want), 1, 128);
      ASSERT_EQ(got, want) << x << "," << y;
    }
}

}  // namespace
