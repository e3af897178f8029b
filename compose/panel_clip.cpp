/*
 * Mixes a drawing, given as its renders over black and over white, into the footage. The
 * constructor checks the three clips against the geometry, and GetFrame's pointer sums rely on
 * those checks. Each frame starts as a copy of the footage, whole or only the visible rect, and
 * lay_drawing_row then changes that copy in place, so the frame got from footage_ is not written
 * to.
 */
#include "compose/panel_clip.h"

#include <cstring>
#include <stdexcept>

#include "compose/panel_blend.h"
#include "host/video_frame.h"

namespace compose {

PanelClip::PanelClip(PClip footage, PClip over_black, PClip over_white, const PanelGeometry& geometry, int opacity,
                     bool crop)
    : footage_(std::move(footage)),
      black_(std::move(over_black)),
      white_(std::move(over_white)),
      geometry_(geometry),
      opacity_(opacity),
      crop_(crop),
      vi_(footage_->GetVideoInfo()) {
  const VideoInfo& b = black_->GetVideoInfo();
  const VideoInfo& w = white_->GetVideoInfo();
  // vi_ is still the footage's own here; crop shrinks it only after the checks, because the
  // geometry describes the full picture.
  if (!vi_.IsRGB32() || !b.IsRGB32() || !w.IsRGB32() || vi_.width != geometry.picture_width ||
      vi_.height != geometry.picture_height)
    throw std::invalid_argument("the panel's footage is not the RGB32 picture it is laid on");
  // Equal lengths let one frame number n serve all three clips.
  if (b.width != geometry.canvas_width || b.height != geometry.canvas_height || w.width != b.width ||
      w.height != b.height || b.num_frames != vi_.num_frames || w.num_frames != vi_.num_frames)
    throw std::invalid_argument("the panel's two renders are not of its canvas's size and the footage's length");
  if (crop_) {
    vi_.width = geometry.visible.width();
    vi_.height = geometry.visible.height();
  }
}

PVideoFrame PanelClip::GetFrame(int n, IScriptEnvironment* env) {
  // Black first, then white: the two filters ask for the same audio in turn,
  // which the shared audio reads once.
  PVideoFrame black = black_->GetFrame(n, env);
  PVideoFrame white = white_->GetFrame(n, env);
  PVideoFrame footage = footage_->GetFrame(n, env);
  const PanelGeometry& g = geometry_;
  const PanelRect& v = g.visible;
  PVideoFrame out;
  // The frame's rect in picture coordinates: the whole picture, or the panel.
  const PanelRect frame = crop_ ? v : PanelRect{0, 0, g.picture_width, g.picture_height};
  if (crop_) {
    out = host::new_frame(vi_);
    for (int y = v.top; y < v.bottom; ++y)
      std::memcpy(out->GetWritePtr() + static_cast<ptrdiff_t>(v.bottom - 1 - y) * out->GetPitch(),
                  footage->GetReadPtr() + static_cast<ptrdiff_t>(g.picture_height - 1 - y) * footage->GetPitch() +
                      4 * v.left,
                  static_cast<size_t>(4 * v.width()));
  } else {
    // The mix reads the picture below it and skips pixels where nothing is drawn, so the footage
    // must be in place first.
    out = host::copy_frame(*footage);
  }
  // Lines from the top of the picture; RGB32 rows start at its bottom.
  for (int y = v.top; y < v.bottom; ++y) {
    const ptrdiff_t canvas_row = g.canvas_height - 1 - (y - g.top);
    const ptrdiff_t column = 4 * (v.left - g.left);
    // Offsets are relative to the output's own rect: with crop the column offset is 0, otherwise
    // it is v.left.
    uint8_t* o = out->GetWritePtr() + static_cast<ptrdiff_t>(frame.bottom - 1 - y) * out->GetPitch() +
                 4 * (v.left - frame.left);
    lay_drawing_row(black->GetReadPtr() + canvas_row * black->GetPitch() + column,
                    white->GetReadPtr() + canvas_row * white->GetPitch() + column, o, v.width(), opacity_);
  }
  return out;
}

}  // namespace compose
