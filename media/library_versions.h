// The FFmpeg libraries this process runs with, for `quorvane --version`.
#pragma once

#include <string>

namespace media {

// "libavformat 59.27.100, libavcodec 59.37.100, ..." as loaded at run time.
std::string ffmpeg_library_versions();

}  // namespace media
