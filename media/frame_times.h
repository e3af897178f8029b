// The time of every video frame of a file, from its packets (nothing is
// decoded), and whether the frames keep to the stream's rate.
#pragma once

#include <string>

#include "base/frame_timeline.h"

namespace media {

// `frame_count` and fps_num / fps_den are the clip's (source_probe.h). The
// timeline is constant-rate unless the packets' presentation times stray
// from frame n at n * den / num by a millisecond (and a tick) or more, or
// there are more or fewer of them than the frame count says: then each
// frame has its own time, laid on a grid at the stream's base rate.
base::FrameTimeline read_frame_timeline(const std::string& path, int video_stream, int frame_count, int fps_num,
                                        int fps_den);

}  // namespace media
