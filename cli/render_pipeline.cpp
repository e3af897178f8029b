#include "cli/render_pipeline.h"

#include "cli/argument_checks.h"
#include "cli/command_errors.h"
#include "cli/overlay_only.h"
#include "cli/plugin_loader.h"
#include "media/source_clip.h"

namespace cli {

PClip expect_clip(const AVSValue& value, const std::string& function) {
  if (!value.IsClip() || !value.AsClip())
    throw RuntimeFailure(function + " returned no clip; give a function that makes a clip");
  return value.AsClip();
}

void render(const RenderOptions& options, const FilterBuilder& build, const AudioPurpose& purpose,
            const RouteCheck& check) {
  // A render's input is decoded ahead and sought in; it is named, not piped.
  if (options.input == "-")
    throw UsageError("INPUT '-' is standard input, which only telemetry and inspect read; give a render the "
                     "file's name (./- for a file named '-')");
  if (options.overlay_only) check_overlay_only(options);
  Handle<media::SourceClip> source = media::SourceClip::open(options.input);
  if (purpose.command_checks) check_has_audio(options.input, options.input);
  // Declared before the clip, released after it: the clip runs the module's code.
  LoadedPlugin plugin = load_plugin(options.plugin);
  const AudioRoute route =
      route_audio(options.input, PClip(source.get()), purpose.use, options.audio, purpose.shows, options.quiet);
  if (check) check(route);
  DecodeWatch watch(route);
  if (route.pulse) note_pulse_window(route.clip->GetVideoInfo(), options.quiet);
  const FrameDone frame_done = [&watch](int n) { watch.frame_done(n); };
  // The file keeps the input's own audio, whatever the module was given.
  const PClip own_audio(source.get());
  if (options.overlay_only) {
    // No picture of the input is decoded, so no truncation shows; the
    // overlay keeps the input's tags (rotation, aspect) to lie over it.
    write_clip(overlay_only_clip(route.clip, *plugin.env, build), *plugin.env, options, options.input, {},
               media::KeptInput{source->properties(), options.input, source->GetVideoInfo().num_frames}, {}, own_audio, frame_done);
    watch.report(options.quiet, purpose.shows);
    return;
  }
  PClip clip = build(*plugin.env, route.clip);
  // The source learns of a truncated input while the filter reads it.
  media::SourceClip* reader = source.get();
  write_clip(
      clip, *plugin.env, options, options.input, [reader] { return reader->decoded_frame_count(); },
      media::KeptInput{source->properties(), options.input, source->GetVideoInfo().num_frames}, [reader](int n) { return reader->origin(n); }, own_audio, frame_done);
  watch.report(options.quiet, purpose.shows);
}

}  // namespace cli
