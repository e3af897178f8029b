// The one rule for a video stream's frame rate. The source clip's VideoInfo
// and the decoder's frame numbers both come from it, so a frame number after a
// seek is the number the clip gives that frame.
#pragma once

#include "media/ffmpeg_helpers.h"

namespace media {

// The average rate, which is what plays; the base rate instead when the two
// agree to within 0.1% (the average then came out of a rounded duration and
// the base rate is the exact rational); the base rate when there is no
// average; 25 fps when the stream says nothing.
AVRational stream_frame_rate(const AVStream* stream);

}  // namespace media
