/*
 * Sets up the command line's top level: the program's name, version flag and help footer, with
 * each subcommand registered through its own function and handed the same `action`.
 */
#include "cli/app.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>

#include "cli/plugin_loader.h"
#include "cli/synopsis.h"
#include "media/library_versions.h"

namespace cli {

std::string version_text() {
  const std::string module = default_plugin_path();
  struct stat st {};
  // A successful stat shows only that something exists at the path, not that it loads as a module.
  const bool found = stat(module.c_str(), &st) == 0;
  return std::string("quorvane ") + QV_VERSION + "\n" + media::ffmpeg_library_versions() + "\nmodule " + module +
         (found ? "" : " (not found; give one with --plugin)");
}

void add_all_commands(CLI::App& app, CommandAction& action) {
  app.name("quorvane");
  app.description("Draws RC telemetry decoded from a video's audio over the video.");
  // Exactly one subcommand must be given.
  app.require_subcommand(1);
  app.fallthrough(false);
  app.set_version_flag("--version", version_text, "print the version, the FFmpeg libraries and the module's path");
  add_calibrate_command(app, action);
  add_gauges_command(app, action);
  add_doppler_command(app, action);
  add_run_command(app, action);
  add_telemetry_command(app, action);
  add_synth_command(app, action);
  add_demo_command(app, action);
  add_inspect_command(app, action);
  add_report_command(app, action);
  add_flyby_command(app, action);
  // The synopsis that the README shows too, made from the table above.
  const CLI::App* whole = &app;
  // The footer is built when help is asked for, through a pointer to `app`, so `app` must still be
  // alive then.
  app.footer([whole] { return "\nSynopsis:\n" + synopsis(*whole); });
}

}  // namespace cli
