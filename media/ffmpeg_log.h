// FFmpeg prints its own diagnostics on stderr; the command reports failures
// in its own words, so it keeps FFmpeg to fatal errors.
#pragma once

namespace media {

void quiet_ffmpeg_log();

}  // namespace media
