// The writer's options as the command line gives them.
#pragma once

#include "cli/common_options.h"
#include "media/writer.h"

namespace cli {

// Codec, quality, preset, pixel format and quietness from the options; the writer stops when the
// command is interrupted.
media::WriterOptions writer_options_for(const OutputOptions& options);

}  // namespace cli
