/*
 * Fetches each frame from the child and rearranges its pixels into a new frame of the displayed
 * size.
 */
#include "cli/oriented_clip.h"

#include "colour/reorient.h"

namespace cli {

OrientedClip::OrientedClip(PClip child, const base::DisplayOrientation& o)
    : child_(std::move(child)), o_(o), vi_(child_->GetVideoInfo()) {
  // Only the size changes; the rest of the child's VideoInfo, such as rate, length and audio
  // format, is kept.
  const base::PictureSize shown = o_.displayed_size({vi_.width, vi_.height});
  vi_.width = shown.width;
  vi_.height = shown.height;
}

PVideoFrame OrientedClip::GetFrame(int n, IScriptEnvironment* env) {
  const PVideoFrame from = child_->GetFrame(n, env);
  PVideoFrame to = env->NewVideoFrame(vi_);
  const VideoInfo& c = child_->GetVideoInfo();
  colour::reorient_rgb32(from->GetReadPtr(), from->GetPitch(), c.width, c.height, o_, to->GetWritePtr(),
                         to->GetPitch());
  return to;
}

}  // namespace cli
