// The subcommands of `quorvane`, one file each.
//
// Adding a subcommand (synth, demo, telemetry, ...):
//   1. Write cli/<name>_command.cpp with
//        void add_<name>_command(CLI::App& app, CommandAction& action);
//      It calls app.add_subcommand(...), declares its options into storage
//      that outlives parsing (a std::shared_ptr captured by the callback),
//      and in sub->callback(...) stores the work to do in `action`. It must
//      not do the work inside the callback: main() runs `action` after the
//      whole command line parsed, so errors are reported in one place.
//   2. Declare it below and call it from add_all_commands() in app.cpp.
//   3. Add the file to qv_cli in cli/CMakeLists.txt.
// Commands that write a clip take the common options with
// add_output_options()/add_render_options() (common_options.h). Commands
// that run a plugin function over an input use render() (render_pipeline.h);
// commands that write a clip of their own use write_clip().
// Throw UsageError for a bad command line (exit 2), RuntimeFailure or
// media::MediaError for failures (exit 1); AvisynthError from the plugin is
// printed as it is.
#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace cli {

using CommandAction = std::function<void()>;

void add_calibrate_command(CLI::App& app, CommandAction& action);
void add_gauges_command(CLI::App& app, CommandAction& action);
void add_doppler_command(CLI::App& app, CommandAction& action);
void add_run_command(CLI::App& app, CommandAction& action);
void add_synth_command(CLI::App& app, CommandAction& action);
void add_demo_command(CLI::App& app, CommandAction& action);
void add_telemetry_command(CLI::App& app, CommandAction& action);
void add_inspect_command(CLI::App& app, CommandAction& action);
void add_report_command(CLI::App& app, CommandAction& action);
void add_flyby_command(CLI::App& app, CommandAction& action);

}  // namespace cli
