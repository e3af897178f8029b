#include "cli/render_pipeline.h"

#include "cli/argument_checks.h"
#include "cli/command_errors.h"
#include "cli/overlay_only.h"
#include "cli/panel_option.h"
#include "cli/plugin_loader.h"
#include "base/display_orientation.h"
#include "compose/canvas_turn.h"
#include "compose/panel_blend.h"
#include "compose/panel_clip.h"
#include "cli/retimed_clip.h"
#include "media/source_clip.h"
#include "media/writer.h"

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
  const std::optional<Panel> panel = chosen_panel(options.panel, options.file_panel);
  if (panel && panel->only && !media::writes_pictures(options.output))
    throw UsageError("--panel-only writes the panel alone as PNG, for a quick look; give -o NAME.png (or a "
                     "pattern such as panel_%05d.png), or leave out --panel-only");
  Handle<media::SourceClip> source = media::SourceClip::open(options.input);
  if (purpose.command_checks) check_has_audio(options.input, options.input);
  const VideoInfo& picture = source->GetVideoInfo();
  // A panel is placed on the picture as a player shows it, and drawn upright there.
  const base::DisplayOrientation shown =
      base::orientation_from_matrix(source->properties().display_matrix).value_or(base::DisplayOrientation{});
  const base::PictureSize displayed = shown.displayed_size({picture.width, picture.height});
  const std::optional<compose::PanelGeometry> upright =
      panel ? std::optional(place_panel(*panel, displayed.width, displayed.height)) : std::nullopt;
  const std::optional<compose::PanelGeometry> geometry =
      upright ? std::optional(compose::stored_geometry(*upright, shown)) : std::nullopt;
  const int opacity = compose::opacity_weight(panel ? panel->opacity : 1.0);
  const bool crop = panel && panel->only;
  // Declared before the clip, released after it: the clip runs the module's code.
  LoadedPlugin plugin = load_plugin(options.plugin);
  // A variable-rate input reaches the module laid on a constant-rate grid,
  // and its frames are written back at their own times.
  FrameTiming timing;
  PClip pictures(source.get());
  if (source->timeline().variable()) {
    auto timeline = std::make_shared<const base::FrameTimeline>(source->timeline());
    auto* retimed = new RetimedClip(pictures, timeline);
    pictures = PClip(retimed);
    timing.timeline = timeline;
    timing.making = [retimed](int n) { retimed->make(n); };
  }
  const AudioRoute route =
      route_audio(options.input, pictures, purpose.use, options.audio, purpose.shows, options.quiet);
  if (check) check(route);
  DecodeWatch watch(route);
  if (route.pulse) note_pulse_window(route.clip->GetVideoInfo(), options.quiet);
  ClipSource written;
  written.input = options.input;
  written.kept = media::KeptInput{source->properties(), options.input, picture.num_frames, timing.timeline};
  // A panel alone is written upright.
  if (crop) written.kept->video.display_matrix.reset();
  // The file keeps the input's own audio, whatever the module was given.
  written.audio = PClip(source.get());
  written.frame_done = [&watch](int n, int clip_frame) { watch.frame_done(clip_frame, n); };
  written.timing = timing;
  if (options.overlay_only) {
    // No picture of the input is decoded, so no truncation shows; the
    // overlay keeps the input's tags (rotation, aspect) to lie over it.
    const PClip overlay = geometry ? overlay_only_clip(route.clip, *plugin.env, build, *upright, opacity, crop, shown)
                                   : overlay_only_clip(route.clip, *plugin.env, build);
    write_clip(overlay, *plugin.env, options, written);
    watch.report(options.quiet, purpose.shows);
    return;
  }
  PClip clip;
  if (geometry) {
    // The module draws on canvases of the panel's size, laid over the footage.
    const CanvasRenders r = canvas_renders(route.clip, *plugin.env, build, upright->canvas_width, upright->canvas_height);
    clip = PClip(new compose::PanelClip(pictures, r.over_black, r.over_white, *geometry, opacity, crop, shown));
  } else {
    clip = build(*plugin.env, route.clip);
  }
  // The source learns of a truncated input while the filter reads it.
  media::SourceClip* reader = source.get();
  written.decoded = [reader] { return reader->decoded_frame_count(); };
  // A panel alone is not the source's picture, so nothing of it passes through.
  if (!crop) written.origins = [reader](int n) { return reader->origin(n); };
  write_clip(clip, *plugin.env, options, written);
  watch.report(options.quiet, purpose.shows);
}

}  // namespace cli
