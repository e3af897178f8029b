/*
 * Sets FFmpeg's process-wide log level, so one call is enough.
 */
#include "media/ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

namespace media {

void quiet_ffmpeg_log() { av_log_set_level(AV_LOG_FATAL); }

}  // namespace media
