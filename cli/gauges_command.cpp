// quorvane gauges INPUT -o OUTPUT [--text-size N] --surface NAME=CH,... (up to six):
// Quorvane(clip, text size, six groups).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/render_pipeline.h"
#include "cli/surface_option.h"

namespace cli {

namespace {

struct GaugesOptions {
  RenderOptions render;
  int text_size = 128;
  std::vector<std::string> surfaces;
};

}  // namespace

void add_gauges_command(CLI::App& app, CommandAction& action) {
  auto options = std::make_shared<GaugesOptions>();
  CLI::App* sub = app.add_subcommand("gauges", "draw a gauge per control surface (Quorvane)");
  add_render_options(*sub, options->render);
  sub->add_option("--text-size", options->text_size, "label height in 1/8 pixel; 0 draws no labels")
      ->capture_default_str();
  sub->add_option("--surface", options->surfaces,
                  "NAME=CH,CENTRE,CUP,CDOWN,UP_END,DOWN_END, up to six; NAME is rudder, left_aileron, left_flap, "
                  "elevator, right_flap or right_aileron")
      ->expected(1)
      ->allow_extra_args(false)  // one value per --surface, so INPUT may follow it
      ->take_all();
  sub->callback([options, &action] {
    action = [options] {
      if (options->surfaces.size() > static_cast<size_t>(kSurfaceGroups))
        throw UsageError("gauges takes at most six --surface options, got " + std::to_string(options->surfaces.size()));
      std::vector<SurfaceOption> surfaces;
      for (const std::string& text : options->surfaces) surfaces.push_back(parse_surface_option(text));
      for (const SurfaceOption& s : surfaces)
        if (!is_known_surface(s.name))
          std::fprintf(stderr,
                       "quorvane: warning: --surface '%s' names no surface (rudder, left_aileron, left_flap, elevator, "
                       "right_flap, right_aileron); it draws nothing\n",
                       s.name.c_str());
      const int text_size = options->text_size;
      render(options->render, [&](host::ScriptEnvironment& env, const PClip& source) {
        return expect_clip(env.invoke("Quorvane", gauge_arguments(source, text_size, surfaces)), "Quorvane");
      });
    };
  });
}

}  // namespace cli
