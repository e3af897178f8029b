#include "compose/overlay_clip.h"

#include <stdexcept>

#include "colour/alpha_recovery.h"
#include "compose/canvas_turn.h"
#include "compose/panel_blend.h"
#include "host/video_frame.h"

namespace compose {

OverlayClip::OverlayClip(PClip over_black, PClip over_white)
    : OverlayClip(over_black, over_white,
                  whole_picture(over_black->GetVideoInfo().width, over_black->GetVideoInfo().height), kOpaque) {}

OverlayClip::OverlayClip(PClip over_black, PClip over_white, const PanelGeometry& geometry, int opacity, bool crop,
                         const base::DisplayOrientation& shown)
    : black_(std::move(over_black)),
      white_(std::move(over_white)),
      geometry_(crop ? cropped_to_panel(geometry) : geometry),
      opacity_(opacity),
      crop_(crop),
      shown_(shown),
      vi_(black_->GetVideoInfo()) {
  const VideoInfo& w = white_->GetVideoInfo();
  if (!vi_.IsRGB32() || !w.IsRGB32() || w.width != vi_.width || w.height != vi_.height ||
      w.num_frames != vi_.num_frames)
    throw std::invalid_argument("the overlay's two renders differ in format, size or length; they cannot give its alpha");
  const base::PictureSize canvas = shown.displayed_size({geometry.canvas_width, geometry.canvas_height});
  if (vi_.width != canvas.width || vi_.height != canvas.height)
    throw std::invalid_argument("the overlay's renders are not of its canvas's size");
  // A panel alone comes out upright.
  const base::PictureSize out = crop ? shown.displayed_size({geometry_.picture_width, geometry_.picture_height})
                                     : base::PictureSize{geometry_.picture_width, geometry_.picture_height};
  vi_.width = out.width;
  vi_.height = out.height;
}

PVideoFrame OverlayClip::GetFrame(int n, IScriptEnvironment* env) {
  // Black first, then white: the two filters ask for the same audio in turn,
  // which the shared audio reads once.
  PVideoFrame black = black_->GetFrame(n, env);
  PVideoFrame white = white_->GetFrame(n, env);
  if (!shown_.identity()) {
    black = turned_frame(*black, shown_.inverse());
    white = turned_frame(*white, shown_.inverse());
  }
  const PanelGeometry& g = geometry_;
  const PanelRect& v = g.visible;
  VideoInfo stored = vi_;
  stored.width = g.picture_width;
  stored.height = g.picture_height;
  // Transparent wherever the canvas does not reach.
  const bool whole = v == PanelRect{0, 0, stored.width, stored.height};
  PVideoFrame out = whole ? host::new_frame(stored) : host::zeroed_frame(stored);
  // Lines from the top of the picture; RGB32 rows start at its bottom.
  for (int y = v.top; y < v.bottom; ++y) {
    const ptrdiff_t canvas_row = g.canvas_height - 1 - (y - g.top);
    const ptrdiff_t column = 4 * (v.left - g.left);
    uint8_t* o = out->GetWritePtr() + static_cast<ptrdiff_t>(stored.height - 1 - y) * out->GetPitch() + 4 * v.left;
    colour::recover_alpha_row(black->GetReadPtr() + canvas_row * black->GetPitch() + column,
                      white->GetReadPtr() + canvas_row * white->GetPitch() + column, o, v.width());
    fade_alpha_row(o, v.width(), opacity_);
  }
  return crop_ && !shown_.identity() ? turned_frame(*out, shown_) : out;
}

}  // namespace compose
