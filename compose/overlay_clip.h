// The overlay alone: a clip of what a filter draws, with alpha, made from two
// renders of the same filter, one over a black background clip and one over a
// white one (background_clip.h), asked for each frame side by side.
//
// Its frames are RGB32 with the overlay's straight alpha in the fourth byte
// (colour/alpha_recovery.h); write them with WriterOptions::alpha. Its audio is the
// black render's. The renders may be of a panel's canvas, laid at its place
// on a frame that is transparent elsewhere.
#pragma once

#include "compose/panel_placement.h"
#include "filter/host_interface.h"

namespace compose {

class OverlayClip : public IClip {
 public:
  // Both clips have the same picture size and length.
  OverlayClip(PClip over_black, PClip over_white);
  // Renders of the geometry's canvas, laid on a frame of its picture's size
  // with their alpha faded to `opacity` 256ths (panel_blend.h), or on one of
  // its visible part alone with `crop`.
  OverlayClip(PClip over_black, PClip over_white, const PanelGeometry& geometry, int opacity, bool crop = false);

  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override;
  bool GetParity(int n) override { return black_->GetParity(n); }
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override {
    black_->GetAudio(buf, start, count, env);
  }
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

 private:
  PClip black_, white_;
  PanelGeometry geometry_;
  int opacity_;
  VideoInfo vi_;
};

}  // namespace compose
