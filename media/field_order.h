// The field order the pictures themselves carry. A container can say
// progressive, or nothing, over an interlaced bitstream (ffmpeg's own mkv
// output of interlaced H.264 does), so where it does not say interlaced the
// first decoded picture decides.
#pragma once

#include <string>

namespace media {

// An AVFieldOrder: the container's when it names an interlaced order,
// otherwise that of the stream's first picture (top or bottom field first, or
// progressive), or the container's again when nothing decodes.
int decoded_field_order(const std::string& path, int stream, int container_order);

}  // namespace media
