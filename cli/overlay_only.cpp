/*
 * Checks that the output can keep alpha, then builds the same filter over black and over white and
 * hands both clips to one that merges them. A pixel the filter leaves alone differs fully between
 * the two, and one it covers fully comes out the same in both.
 */
#include "cli/overlay_only.h"

#include <memory>

#include "cli/command_errors.h"
#include "media/alpha_formats.h"
#include "media/background_clip.h"
#include "media/overlay_clip.h"

namespace cli {

void check_overlay_only(const OutputOptions& options) {
  if (!media::alpha_encoder_name(options.output))
    throw UsageError("--overlay-only writes " + media::alpha_formats_text() + ", which keep alpha; '" +
                     options.output + "' is none of them");
  if (!options.video_codec.empty() || !options.pixel_format.empty())
    throw UsageError("--overlay-only picks the encoder and its pixel format by the output's extension; leave out "
                     "--video-codec and --pix-fmt");
}

PClip overlay_only_clip(const PClip& input, host::ScriptEnvironment& env, const FilterBuilder& build) {
  // Shared by both backgrounds, so the two builds work from the same sound.
  auto audio = std::make_shared<media::SharedAudio>(input);
  PClip over_black = build(env, PClip(new media::BackgroundClip(audio, 0x000000)));
  PClip over_white = build(env, PClip(new media::BackgroundClip(audio, 0xFFFFFF)));
  return PClip(new media::OverlayClip(over_black, over_white));
}

}  // namespace cli
