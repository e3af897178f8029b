// quorvane gauges INPUT -o OUTPUT [--text-size N] [--config FILE.toml]
//                 --surface NAME=CH,... (up to six):
// Quorvane(clip, text size, six groups). A gauge file gives the same; what the
// command line gives beside it wins, surfaces matched by name.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>

#include "cli/argument_checks.h"
#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/gauge_file.h"
#include "cli/render_pipeline.h"
#include "cli/surface_option.h"
#include "cli/synopsis.h"
#include "cli/text_size.h"

namespace cli {

namespace {

struct GaugesOptions {
  RenderOptions render;
  // Unset and 0 differ: 0 asks for no labels, while unset lets the gauge file's text_size or the
  // default for the picture's height apply.
  std::optional<int> text_size;
  std::string config;
  std::vector<std::string> surfaces;
};

// Settles the surfaces, the text size and the audio choice from both sources before render is
// called, so a mistake in the options or the gauge file ends the command before that work starts.
void run_gauges(const GaugesOptions& o) {
  if (o.surfaces.size() > static_cast<size_t>(kSurfaceGroups))
    throw UsageError("gauges takes at most six --surface options, got " + std::to_string(o.surfaces.size()));
  if (o.text_size) check_text_size(*o.text_size, true);
  std::vector<SurfaceOption> given;
  for (const std::string& text : o.surfaces) {
    given.push_back(parse_surface_option(text));
    // The new surface is already at the back of given, so the loop stops one short of it; for the
    // third option it compares indexes 0 and 1. One entry is pushed per option, so i also finds
    // the earlier option's text in o.surfaces for the message.
    for (size_t i = 0; i + 1 < given.size(); ++i)
      if (given[i].name == given.back().name)
        throw UsageError("--surface " + given.back().name + " is given twice ('" + o.surfaces[i] + "' and '" + text +
                         "'); give each surface once");
  }
  // Without --config this stays empty, and the merging below then works the same in both cases.
  GaugeFile file;
  if (!o.config.empty()) file = read_gauge_file(o.config);
  const std::vector<SurfaceOption> surfaces = merge_surfaces(file.surfaces, given);
  // Tested only after the merge, since either source alone may supply the surfaces.
  if (surfaces.empty())
    throw UsageError(o.config.empty()
                         ? "gauges needs at least one --surface NAME=CH,CENTRE,CUP,CDOWN,UP_END,DOWN_END, or a "
                           "--config file with [[surface]] blocks; 'quorvane inspect INPUT --write-config FILE' "
                           "writes one to start from"
                         : "'" + o.config + "' has no [[surface]] block and no --surface was given; fill in at "
                                           "least one surface");
  // Presence decides, not the value: --text-size 0 beside a file's 128 gives 0. It stays unset
  // when neither source has one, because the default needs the clip's height.
  const std::optional<int> text_size = o.text_size ? o.text_size : file.text_size;
  // A copy, as o is const. Stream and channel are filled in separately, so --audio-channel 2 on
  // the command line still combines with audio_stream = 0 from the file.
  RenderOptions render_options = o.render;
  if (!render_options.audio.stream) render_options.audio.stream = file.audio_stream;
  if (!render_options.audio.channel) render_options.audio.channel = file.audio_channel;
  render_options.file_panel = file.panel;
  // Only a warning: a transmitter may send more channels later in the clip.
  const RouteCheck check = [&surfaces](const AudioRoute& route) {
    // This lambda and the one given to render refer to locals of this function, so neither may be
    // kept beyond the render call.
    for (const std::string& w : channel_beyond_train_warnings(surfaces, route.train_channels))
      std::fprintf(stderr, "quorvane: warning: %s\n", w.c_str());
  };
  render(
      render_options,
      [&](host::ScriptEnvironment& env, const PClip& source) {
        // The source clip exists only inside this callback, which is why the default size is
        // worked out here and not with the other options.
        const int size = text_size.value_or(default_text_size(source->GetVideoInfo().height));
        return expect_clip(env.invoke("Quorvane", gauge_arguments(source, size, surfaces)), "Quorvane");
      },
      {AudioUse::pulse, "the gauges"}, check);
}

}  // namespace

// Parsing runs nothing: it fills the shared options, and the subcommand's callback stores the work
// in action for the caller to run. The options are shared because they must outlive this function.
void add_gauges_command(CLI::App& app, CommandAction& action) {
  auto options = std::make_shared<GaugesOptions>();
  CLI::App* sub = app.add_subcommand("gauges", "draw a gauge per control surface (Quorvane)");
  add_render_options(*sub, options->render);
  // A function rather than a bound variable, so that text_size stays unset when the option is
  // absent. The raw pointer holds because the callback below, kept by the same subcommand, shares
  // ownership of the options.
  sub->add_option_function<int>(
      "--text-size", [o = options.get()](const int& v) { o->text_size = v; },
      "label height in 1/8 pixel; 0 draws no labels (default 128 up to 720 lines, in proportion to the "
      "height above)")->type_name("N");
  sub->add_option("--config", options->config, "gauge file (TOML) with text_size and [[surface]] blocks")
      ->type_name("FILE.toml");
  // Repeated options add up in the order given, which run_gauges relies on when it quotes the
  // earlier of two duplicates.
  sub->add_option("--surface", options->surfaces,
                  "NAME=CH,CENTRE,CUP,CDOWN,UP_END,DOWN_END, up to six; NAME is " + known_surface_list(" or ") +
                      "; replaces the --config file's surface of that name")
      ->type_name("NAME=CH,CENTRE,CUP,CDOWN,UP_END,DOWN_END")
      ->expected(1)
      ->allow_extra_args(false)  // one value per --surface, so INPUT may follow it
      ->take_all();
  // action is captured by reference, so the caller's object has to live until parsing is done; the
  // stored lambda takes its own share of the options.
  sub->callback([options, &action] { action = [options] { run_gauges(*options); }; });
}

}  // namespace cli
