/*
 * Recovers a drawing with its alpha by comparing its renders over black and over white, row by
 * row. The constructor checks that the renders match each other and the canvas, then gives the
 * output the size of the picture. GetFrame fetches both renders, writes the visible rect into a
 * new frame and fades its alpha.
 */
#include "compose/overlay_clip.h"

#include <stdexcept>

#include "colour/alpha_recovery.h"
#include "compose/panel_blend.h"
#include "host/video_frame.h"

namespace compose {

OverlayClip::OverlayClip(PClip over_black, PClip over_white)
    : OverlayClip(over_black, over_white,
                  whole_picture(over_black->GetVideoInfo().width, over_black->GetVideoInfo().height), kOpaque) {}

OverlayClip::OverlayClip(PClip over_black, PClip over_white, const PanelGeometry& geometry, int opacity, bool crop)
    : black_(std::move(over_black)),
      white_(std::move(over_white)),
      geometry_(crop ? cropped_to_panel(geometry) : geometry),
      opacity_(opacity),
      vi_(black_->GetVideoInfo()) {
  const VideoInfo& w = white_->GetVideoInfo();
  if (!vi_.IsRGB32() || !w.IsRGB32() || w.width != vi_.width || w.height != vi_.height ||
      w.num_frames != vi_.num_frames)
    throw std::invalid_argument("the overlay's two renders differ in format, size or length; they cannot give its alpha");
  // vi_ still holds the render's size here and takes the picture's only afterwards: a 640x360
  // canvas may lie on a 1920x1080 frame.
  if (vi_.width != geometry.canvas_width || vi_.height != geometry.canvas_height)
    throw std::invalid_argument("the overlay's renders are not of its canvas's size");
  vi_.width = geometry_.picture_width;
  vi_.height = geometry_.picture_height;
}

PVideoFrame OverlayClip::GetFrame(int n, IScriptEnvironment* env) {
  // Black first, then white: the two filters ask for the same audio in turn,
  // which the shared audio reads once.
  PVideoFrame black = black_->GetFrame(n, env);
  PVideoFrame white = white_->GetFrame(n, env);
  const PanelGeometry& g = geometry_;
  const PanelRect& v = g.visible;
  // Transparent wherever the canvas does not reach.
  const bool whole = v == PanelRect{0, 0, vi_.width, vi_.height};
  // When the visible rect covers the frame, the loop below fills each row from end to end; only a
  // smaller rect needs zeros around it.
  PVideoFrame out = whole ? host::new_frame(vi_) : host::zeroed_frame(vi_);
  // Lines from the top of the picture; RGB32 rows start at its bottom.
  for (int y = v.top; y < v.bottom; ++y) {
    const ptrdiff_t canvas_row = g.canvas_height - 1 - (y - g.top);
    // A canvas at left = -20 has v.left = 0, so its first 20 pixels, 80 bytes, are skipped.
    const ptrdiff_t column = 4 * (v.left - g.left);
    uint8_t* o = out->GetWritePtr() + static_cast<ptrdiff_t>(vi_.height - 1 - y) * out->GetPitch() + 4 * v.left;
    colour::recover_alpha_row(black->GetReadPtr() + canvas_row * black->GetPitch() + column,
                              white->GetReadPtr() + canvas_row * white->GetPitch() + column, o, v.width());
    // Fades in place the alpha just recovered, so it has to come second; opacity 128 turns 200
    // into 100.
    fade_alpha_row(o, v.width(), opacity_);
  }
  return out;
}

}  // namespace compose
