/*
 * Pairs two renders frame by frame: the constructor refuses clips that do not match, so GetFrame()
 * can walk both pictures with one set of dimensions and recover each output row from the same row
 * of each.
 */
#include "media/overlay_clip.h"

#include "host/video_frame.h"
#include "media/alpha_recovery.h"
#include "media/media_error.h"

namespace media {

// vi_ is read through black_, not the moved-from parameter; this relies on black_ being declared
// before vi_.
OverlayClip::OverlayClip(PClip over_black, PClip over_white)
    : black_(std::move(over_black)), white_(std::move(over_white)), vi_(black_->GetVideoInfo()) {
  const VideoInfo& w = white_->GetVideoInfo();
  if (!vi_.IsRGB32() || !w.IsRGB32() || w.width != vi_.width || w.height != vi_.height ||
      w.num_frames != vi_.num_frames)
    throw MediaError("the overlay's two renders differ in format, size or length; they cannot give its alpha");
}

PVideoFrame OverlayClip::GetFrame(int n, IScriptEnvironment* env) {
  // Black first, then white: the two filters ask for the same audio in turn,
  // which the shared audio reads once.
  PVideoFrame black = black_->GetFrame(n, env);
  PVideoFrame white = white_->GetFrame(n, env);
  PVideoFrame out = host::new_frame(vi_);
  const uint8_t* b = black->GetReadPtr();
  const uint8_t* w = white->GetReadPtr();
  uint8_t* o = out->GetWritePtr();
  // Each picture steps by its own pitch, since row padding may differ.
  for (int y = 0; y < vi_.height; ++y)
    recover_alpha_row(b + static_cast<ptrdiff_t>(y) * black->GetPitch(), w + static_cast<ptrdiff_t>(y) * white->GetPitch(),
                      o + static_cast<ptrdiff_t>(y) * out->GetPitch(), vi_.width);
  return out;
}

}  // namespace media
