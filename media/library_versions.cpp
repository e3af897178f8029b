/*
 * Asks the FFmpeg libraries through their version functions, not the header constants, which would
 * give the versions compiled against.
 */
#include "media/library_versions.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace media {

namespace {

// FFmpeg packs a version as major, minor and micro from the high bits down: 3873636 gives
// "59.27.100".
std::string dotted(unsigned version) {
  return std::to_string(AV_VERSION_MAJOR(version)) + "." + std::to_string(AV_VERSION_MINOR(version)) + "." +
         std::to_string(AV_VERSION_MICRO(version));
}

}  // namespace

std::string ffmpeg_library_versions() {
  return "libavformat " + dotted(avformat_version()) + ", libavcodec " + dotted(avcodec_version()) + ", libavutil " +
         dotted(avutil_version()) + ", libswscale " + dotted(swscale_version()) + ", libswresample " +
         dotted(swresample_version());
}

}  // namespace media
