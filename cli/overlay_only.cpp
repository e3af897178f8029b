/*
 * Refuses outputs that cannot carry the overlay, then runs the caller's filter over a black and a
 * white canvas and hands both renders to one OverlayClip. The input clip supplies properties and
 * sound, not pictures.
 */
#include "cli/overlay_only.h"

#include <memory>

#include "cli/command_errors.h"
#include "compose/background_clip.h"
#include "compose/overlay_clip.h"
#include "compose/panel_blend.h"
#include "media/alpha_formats.h"

namespace cli {

void check_overlay_only(const OutputOptions& options) {
  if (!media::alpha_encoder_name(options.output))
    throw UsageError("--overlay-only writes " + media::alpha_formats_text() + ", which keep alpha; '" +
                     options.output + "' is none of them");
  if (!options.video_codec.empty() || !options.pixel_format.empty())
    throw UsageError("--overlay-only picks the encoder and its pixel format by the output's extension; leave out "
                     "--video-codec and --pix-fmt");
}

// The two renders may differ in nothing but the background, so that their difference measures
// alpha: a pixel the filter leaves alone is 0 over black and 255 over white, while one it covers
// fully is the same in both.
CanvasRenders canvas_renders(const PClip& input, host::ScriptEnvironment& env, const FilterBuilder& build, int width,
                             int height) {
  // Both backgrounds hold the same SharedAudio object.
  auto audio = std::make_shared<compose::SharedAudio>(input);
  PClip over_black = build(env, PClip(new compose::BackgroundClip(audio, 0x000000, width, height)));
  PClip over_white = build(env, PClip(new compose::BackgroundClip(audio, 0xFFFFFF, width, height)));
  return {over_black, over_white};
}

PClip overlay_only_clip(const PClip& input, host::ScriptEnvironment& env, const FilterBuilder& build) {
  const VideoInfo& vi = input->GetVideoInfo();
  // Without a panel the canvas is the picture itself at full opacity, so both overloads take the
  // same path.
  return overlay_only_clip(input, env, build, compose::whole_picture(vi.width, vi.height), compose::kOpaque);
}

PClip overlay_only_clip(const PClip& input, host::ScriptEnvironment& env, const FilterBuilder& build,
                        const compose::PanelGeometry& geometry, int opacity, bool crop) {
  const CanvasRenders r = canvas_renders(input, env, build, geometry.canvas_width, geometry.canvas_height);
  return PClip(new compose::OverlayClip(r.over_black, r.over_white, geometry, opacity, crop));
}

}  // namespace cli
