// Canvases drawn upright on the displayed picture, laid on the stored one:
// turning there and back is the identity, and a panel laid on turned
// footage is the panel laid on the upright picture, turned.
#include "compose/canvas_turn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "compose/background_clip.h"
#include "compose/panel_blend.h"
#include "compose/panel_clip.h"
#include "host/video_frame.h"
#include "tests/support/memory_clip.h"

namespace {

using base::DisplayOrientation;

// The eight quarter turns and mirrors.
const DisplayOrientation kAll[] = {{1, 0, 0, 1},  {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0},
                                   {-1, 0, 0, 1}, {1, 0, 0, -1}, {0, 1, 1, 0},   {0, -1, -1, 0}};

// Joins the rows without their padding, in memory order, so two frames compare equal whatever
// their pitches.
std::string picture(const VideoFrame& f) {
  std::string bytes;
  for (int y = 0; y < f.GetHeight(); ++y)
    bytes.append(reinterpret_cast<const char*>(f.GetReadPtr() + y * f.GetPitch()), static_cast<size_t>(f.GetRowSize()));
  return bytes;
}

uint32_t word(const VideoFrame& f, int x, int top_line) {
  uint32_t v;
  std::memcpy(&v, f.GetReadPtr() + (f.GetHeight() - 1 - top_line) * f.GetPitch() + 4 * x, 4);
  return v;
}

TEST(CanvasTurn, TurningThereAndBackGivesThePictureAgain) {
  // Width and height differ, so a turn that forgets to swap them cannot pass.
  const VideoInfo vi = test_support::rgb32_info(7, 4, 25, 1, 1, 0, SAMPLE_INT16, 0, 0);
  const PVideoFrame f = test_support::pattern_frame(vi, 3);
  for (const DisplayOrientation& o : kAll) {
    const PVideoFrame shown = compose::turned_frame(*f, o);
    EXPECT_EQ(shown->GetRowSize() / 4, o.transposed() ? 4 : 7) << o.describe();
    EXPECT_EQ(picture(*compose::turned_frame(*shown, o.inverse())), picture(*f)) << o.describe();
  }
  // A quarter turn clockwise: the stored top-left pixel shows at the top right.
  const DisplayOrientation clockwise{0, -1, 1, 0};
  const PVideoFrame shown = compose::turned_frame(*f, clockwise);
  // The 7x4 picture becomes 4x7 and stored x,y shows at 3 - y,x. So 0,0 goes to 3,0, and the
  // opposite corner 6,3 goes to 0,6.
  EXPECT_EQ(word(*shown, 3, 0), word(*f, 0, 0));
  EXPECT_EQ(word(*shown, 0, 6), word(*f, 6, 3));
}

TEST(CanvasTurn, AStoredGeometryCoversTheStoredPixelsOfTheDisplayedPanel) {
  // A 100x60 stored picture shown turned clockwise, 60x100; a 20x30 panel at 5,-10 displayed (partly above).
  const DisplayOrientation clockwise{0, -1, 1, 0};
  compose::PanelGeometry d{60, 100, 20, 30, 5, -10, {5, 0, 25, 20}};
  const compose::PanelGeometry s = compose::stored_geometry(d, clockwise);
  EXPECT_EQ(s.picture_width, 100);
  EXPECT_EQ(s.picture_height, 60);
  EXPECT_EQ(s.canvas_width, 30);
  EXPECT_EQ(s.canvas_height, 20);
  for (const auto& [x, y] : {std::pair{5, -10}, std::pair{24, 19}, std::pair{5, 19}}) {
    // Displayed x,y is stored y,59 - x here, so 5,-10 maps to -10,54. The point lies outside the
    // picture, yet must still fall inside the stored canvas, which keeps its clipped part.
    const base::PixelPoint p = clockwise.to_stored(base::PixelPoint{x, y}, {100, 60});
    EXPECT_TRUE(p.x >= s.left && p.x < s.left + 30 && p.y >= s.top && p.y < s.top + 20) << x << "," << y;
  }
  EXPECT_EQ(s.visible, (compose::PanelRect{0, 35, 20, 55}));
}

// Draws a marked pattern on its picture, the same wherever that lies.
class Marker : public IClip {
 public:
  explicit Marker(PClip child) : child_(std::move(child)) {}
  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override {
    PVideoFrame f = host::copy_frame(*child_->GetFrame(n, env));
    const VideoInfo& vi = child_->GetVideoInfo();
    for (int y = 0; y < vi.height; ++y)
      for (int x = 0; x < vi.width; ++x)
        if ((x * 3 + y * 5) % 7 < 2 || x < 2) {
          // The low byte tells the place: on a 10x7 canvas x * 9 + y differs for each pixel, as y
          // stays below 9, and peaks at 87, clear of the red byte. The word does not depend on
          // what lies beneath, so the black and white canvases get the same one and it replaces
          // the picture.
          const uint32_t v = 0x00FF0000u | static_cast<uint32_t>(x * 9 + y);
          std::memcpy(f->GetWritePtr() + y * f->GetPitch() + 4 * x, &v, 4);
        }
    return f;
  }
  bool GetParity(int) override { return false; }
  void GetAudio(void*, int64_t, int64_t, IScriptEnvironment*) override {}
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return child_->GetVideoInfo(); }

 private:
  PClip child_;
};

TEST(CanvasTurn, APanelOnTurnedFootageIsThePanelOnTheUprightPictureTurned) {
  const VideoInfo vi = test_support::rgb32_info(24, 16, 25, 1, 1, 48000, SAMPLE_INT16, 1, 1920);
  const PVideoFrame stored = test_support::pattern_frame(vi, 5);
  for (const DisplayOrientation& o : kAll) {
    SCOPED_TRACE(o.describe());
    const PVideoFrame shown = compose::turned_frame(*stored, o);
    VideoInfo shown_vi = vi;
    // The size comes from the turned frame, so the panel is fitted to the picture as displayed:
    // 16x24 after a quarter turn of 24x16.
    shown_vi.width = shown->GetRowSize() / 4;
    shown_vi.height = shown->GetHeight();
    compose::PanelPlacement p;
    // Three pixels from the right edge but two from the top. The uneven margins make a wrong turn
    // or mirror land the panel elsewhere.
    p.x = {3, false, true};
    p.y = {2};
    p.width = {10};
    p.height = compose::PanelLength{7};
    const compose::PanelFit fit = compose::fit_panel(p, shown_vi.width, shown_vi.height);
    ASSERT_EQ(fit.fault, "");
    PClip footage(new test_support::MemoryClip(vi, {stored}, {}));
    PClip upright(new test_support::MemoryClip(shown_vi, {shown}, {}));
    auto audio = std::make_shared<compose::SharedAudio>(footage);
    // The canvases take the upright size even for the clip on stored footage. Only the geometry is
    // converted with stored_geometry, and the clip gets o to turn the drawing to match.
    const int w = fit.geometry.canvas_width, h = fit.geometry.canvas_height;
    PClip black(new Marker(PClip(new compose::BackgroundClip(audio, 0x000000, w, h))));
    PClip white(new Marker(PClip(new compose::BackgroundClip(audio, 0xFFFFFF, w, h))));
    PClip on_stored(new compose::PanelClip(footage, black, white, compose::stored_geometry(fit.geometry, o),
                                           compose::kOpaque, false, o));
    PClip on_upright(new compose::PanelClip(upright, black, white, fit.geometry, compose::kOpaque));
    // The clip on stored footage gives a stored picture, so it is turned by o before it is
    // compared with the upright one.
    EXPECT_EQ(picture(*compose::turned_frame(*on_stored->GetFrame(0, nullptr), o)),
              picture(*on_upright->GetFrame(0, nullptr)));
    // The panel alone comes out upright.
    PClip alone(new compose::PanelClip(footage, black, white, compose::stored_geometry(fit.geometry, o),
                                       compose::kOpaque, true, o));
    PClip alone_upright(new compose::PanelClip(upright, black, white, fit.geometry, compose::kOpaque, true));
    // Unlike the whole picture above, the cropped panel is compared without a turn, because the
    // clip has already brought it upright.
    EXPECT_EQ(picture(*alone->GetFrame(0, nullptr)), picture(*alone_upright->GetFrame(0, nullptr)));
  }
}

}  // namespace
