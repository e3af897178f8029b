// --overlay-only: the filter renders over two backgrounds made in memory,
// black and white, side by side in one pass; the pair gives what it draws
// with alpha (compose/overlay_clip.h). Nothing of the input's picture is
// decoded: only its size, rate, length and audio are used. A panel's renders
// are of its canvas's size, laid at its place (compose/panel_clip.h for the
// same laid over the footage).
#pragma once

#include "cli/common_options.h"
#include "cli/render_pipeline.h"
#include "compose/panel_placement.h"

namespace cli {

// UsageError unless the output is one of the files that keep alpha and the
// encoder is left to it.
void check_overlay_only(const OutputOptions& options);

// The filter of `build` over canvases of black and of white, of the given
// size, with `input`'s rate, length and audio.
struct CanvasRenders {
  PClip over_black, over_white;
};
CanvasRenders canvas_renders(const PClip& input, host::ScriptEnvironment& env, const FilterBuilder& build, int width,
                             int height);

// The overlay of `build` over `input`, as frames with straight alpha: on the
// whole picture, or on the geometry's canvas laid at its place, faded to
// `opacity` 256ths.
PClip overlay_only_clip(const PClip& input, host::ScriptEnvironment& env, const FilterBuilder& build);
// `crop` keeps the panel's visible part alone.
PClip overlay_only_clip(const PClip& input, host::ScriptEnvironment& env, const FilterBuilder& build,
                        const compose::PanelGeometry& geometry, int opacity, bool crop = false);

}  // namespace cli
