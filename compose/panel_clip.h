// The footage with a drawing laid over it in a panel: the drawing comes as
// two renders of the same filter on canvases of the panel's size, one of
// black and one of white (background_clip.h), asked for each frame side by
// side; where they show nothing drawn, the footage's pixels stay as they are
// (panel_blend.h).
//
//   auto audio = std::make_shared<SharedAudio>(module_input);
//   PClip black = build(PClip(new BackgroundClip(audio, 0x000000, g.canvas_width, g.canvas_height)));
//   PClip white = build(PClip(new BackgroundClip(audio, 0xFFFFFF, g.canvas_width, g.canvas_height)));
//   PClip out(new PanelClip(footage, black, white, g, opacity_weight(0.8)));
//
// Its frames are RGB32 of the footage's size, or of the panel's visible part
// alone when `crop` is set; its audio is the black render's.
#pragma once

#include "compose/panel_placement.h"
#include "filter/host_interface.h"

namespace compose {

class PanelClip : public IClip {
 public:
  // `geometry` lays the canvas on the footage's picture; the renders are of
  // the canvas's size and the footage's length. `opacity` in 256ths.
  PanelClip(PClip footage, PClip over_black, PClip over_white, const PanelGeometry& geometry, int opacity,
            bool crop = false);

  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override;
  bool GetParity(int n) override { return footage_->GetParity(n); }
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override {
    black_->GetAudio(buf, start, count, env);
  }
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

 private:
  PClip footage_, black_, white_;
  PanelGeometry geometry_;
  int opacity_;
  bool crop_;
  VideoInfo vi_;
};

}  // namespace compose
