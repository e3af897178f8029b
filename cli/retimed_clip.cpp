/*
 * Presents the source clip with the timeline's frame count and rate, and maps each requested grid
 * frame back to an input frame.
 */
#include "cli/retimed_clip.h"

namespace cli {

// vi_ is read through source_, so source_ must stay declared before it.
RetimedClip::RetimedClip(PClip source, std::shared_ptr<const base::FrameTimeline> timeline)
    : source_(std::move(source)), timeline_(std::move(timeline)), vi_(source_->GetVideoInfo()) {
  vi_.num_frames = timeline_->grid_frames();
  vi_.fps_numerator = timeline_->fps_num();
  vi_.fps_denominator = timeline_->fps_den();
}

int RetimedClip::input_frame(int grid_frame) const {
  // making_ starts at -1, so until make() is called the timeline alone decides.
  if (making_ >= 0 && making_ < timeline_->frames() && timeline_->grid_frame(making_) == grid_frame) return making_;
  return timeline_->frame_at_grid(grid_frame);
}

}  // namespace cli
