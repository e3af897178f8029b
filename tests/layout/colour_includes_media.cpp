// The colour kernels reaching up into media, where FFmpeg lives.
#include "media/ffmpeg_helpers.h"
