// --overlay-only: the filter renders over two backgrounds made in memory,
// black and white, side by side in one pass; the pair gives what it draws
// with alpha (media/overlay_clip.h). Nothing of the input's picture is
// decoded: only its size, rate, length and audio are used.
#pragma once

#include "cli/common_options.h"
#include "cli/render_pipeline.h"

namespace cli {

// UsageError unless the output is one of the files that keep alpha and the
// encoder is left to it.
void check_overlay_only(const OutputOptions& options);

// The overlay of `build` over `input`, as frames with straight alpha.
PClip overlay_only_clip(const PClip& input, host::ScriptEnvironment& env, const FilterBuilder& build);

}  // namespace cli
