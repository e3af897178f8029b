// A small JPEG of one RGB32 frame, held in memory: the thumbnails a page
// shows inline.
#pragma once

#include <cstdint>
#include <vector>

#include "filter/host_interface.h"

namespace media {

// The frame (bottom line first, as the host keeps it) scaled to `width`
// pixels across, its height in proportion (at least 1), as JPEG bytes.
// Throws MediaError when FFmpeg has no JPEG encoder or the encode fails.
std::vector<uint8_t> jpeg_thumbnail(const VideoFrame& frame, const VideoInfo& vi, int width);

}  // namespace media
