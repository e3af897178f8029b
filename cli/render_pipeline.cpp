#include "cli/render_pipeline.h"

#include <cstdio>
#include <utility>

#include "cli/argument_checks.h"
#include "cli/command_errors.h"
#include "cli/overlay_only.h"
#include "cli/panel_option.h"
#include "cli/plugin_loader.h"
#include "base/display_orientation.h"
#include "compose/panel_blend.h"
#include "compose/panel_clip.h"
#include "cli/oriented_clip.h"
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
  // A rotated or mirrored input is drawn on as it is displayed, so the
  // gauges and a panel stand upright where a player shows them (a matrix of
  // another kind is kept, and drawn under).
  media::KeptInput kept{source->properties(), options.input, source->GetVideoInfo().num_frames, nullptr};
  const base::DisplayOrientation turn =
      base::orientation_from_matrix(kept.video.display_matrix).value_or(base::DisplayOrientation{});
  PClip pictures(source.get());
  if (!turn.identity()) pictures = PClip(new OrientedClip(pictures, turn));
  const VideoInfo& picture = pictures->GetVideoInfo();
  const std::optional<compose::PanelGeometry> geometry =
      panel ? std::optional(place_panel(*panel, picture.width, picture.height)) : std::nullopt;
  const int opacity = compose::opacity_weight(panel ? panel->opacity : 1.0);
  const bool crop = panel && panel->only;
  // Declared before the clip, released after it: the clip runs the module's code.
  LoadedPlugin plugin = load_plugin(options.plugin);
  // A variable-rate input reaches the module laid on a constant-rate grid,
  // and its frames are written back at their own times.
  FrameTiming timing;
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
  // The output displays as the input does: the stored pictures and the
  // matrix where the container keeps it, else the pictures upright (a panel
  // alone always).
  kept.timeline = timing.timeline;
  const std::string dropped = turn.identity() ? "" : media::display_matrix_dropped_by(options.output);
  const bool written_upright = !turn.identity() && (!dropped.empty() || crop);
  if (written_upright) {
    kept.video.display_matrix.reset();
    if (turn.transposed() && kept.video.sar_num > 0) std::swap(kept.video.sar_num, kept.video.sar_den);
    if (!crop)
      std::fprintf(stderr, "quorvane: the %s output cannot hold the display matrix of '%s' (%s), so its pictures are "
                   "written upright\n", dropped.c_str(), options.input.c_str(), turn.describe().c_str());
  }
  // A panel alone is written upright.
  if (crop) kept.video.display_matrix.reset();
  const auto as_stored = [&](PClip c) {
    return turn.identity() || written_upright ? c : PClip(new OrientedClip(c, turn.inverse()));
  };
  ClipSource written;
  written.input = options.input;
  written.kept = kept;
  // The file keeps the input's own audio, whatever the module was given.
  written.audio = PClip(source.get());
  written.frame_done = [&watch](int n, int clip_frame) { watch.frame_done(clip_frame, n); };
  written.timing = timing;
  if (options.overlay_only) {
    // No picture of the input is decoded, so no truncation shows; the
    // overlay keeps the input's tags (rotation, aspect) to lie over it.
    const PClip overlay = geometry ? overlay_only_clip(route.clip, *plugin.env, build, *geometry, opacity, crop)
                                   : overlay_only_clip(route.clip, *plugin.env, build);
    if (!route.note.empty()) std::fprintf(stderr, "%s\n", route.note.c_str());
    write_clip(as_stored(overlay), *plugin.env, options, written);
    watch.report(options.quiet, purpose.shows);
    return;
  }
  PClip clip;
  if (geometry) {
    // The module draws on canvases of the panel's size, laid over the footage.
    const CanvasRenders r = canvas_renders(route.clip, *plugin.env, build, geometry->canvas_width, geometry->canvas_height);
    clip = PClip(new compose::PanelClip(pictures, r.over_black, r.over_white, *geometry, opacity, crop));
  } else {
    clip = build(*plugin.env, route.clip);
  }
  if (!route.note.empty()) std::fprintf(stderr, "%s\n", route.note.c_str());
  // The source learns of a truncated input while the filter reads it.
  media::SourceClip* reader = source.get();
  written.decoded = [reader] { return reader->decoded_frame_count(); };
  // A panel alone is not the source's picture, so nothing of it passes through.
  // Upright pictures are not the stored ones either. A panel's frame differs
  // from the footage's within the panel alone, at its stored place.
  std::optional<media::FrameOrigin::Area> within;
  if (geometry) {
    const compose::PanelRect& v = geometry->visible;
    const VideoInfo& stored = source->GetVideoInfo();
    const base::PixelRect at =
        turn.to_stored(base::PixelRect{v.left, v.top, v.width(), v.height()}, {stored.width, stored.height});
    within = {at.x, at.y, at.x + at.width, at.y + at.height};
  }
  if (!crop && !written_upright)
    written.origins = [reader, within](int n) {
      media::FrameOrigin origin = reader->origin(n);
      origin.differs_within = within;
      return origin;
    };
  write_clip(as_stored(clip), *plugin.env, options, written);
  watch.report(options.quiet, purpose.shows);
}

}  // namespace cli
