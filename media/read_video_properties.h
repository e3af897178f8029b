// Reads a video stream's VideoProperties from its demuxer.
#pragma once

#include "media/ffmpeg_helpers.h"
#include "media/video_properties.h"

namespace media {

VideoProperties read_video_properties(const AVFormatContext* format, const AVStream* video);

}  // namespace media
