// quorvane: draws RC telemetry decoded from a video's audio over the video.
// Every error ends here as one line on stderr and an exit code.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <new>

#include "cli/app.h"
#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "filter/host_interface.h"
#include "media/ffmpeg_log.h"
#include "media/input_cancel.h"
#include "media/media_error.h"

namespace {

int fail(int code, const std::string& message) {
  std::fprintf(stderr, "quorvane: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app;
  cli::CommandAction action;
  cli::add_all_commands(app, action);

  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    std::string names;
    for (const CLI::App* sub : app.get_subcommands({})) {
      known = known || sub->get_name() == argv[1];
      names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    if (!known)
      return fail(2, std::string("unknown subcommand '") + argv[1] + "'; use one of " + names + " (see quorvane --help)");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return fail(2, std::string(e.what()) + "; see quorvane --help");
  } catch (const cli::UsageError& e) {
    return fail(2, e.what());
  }
  if (!action) return fail(2, "no subcommand given; see quorvane --help");

  cli::install_interrupt_handlers();
  media::cancel_inputs_on(&cli::interrupt_flag());
  media::quiet_ffmpeg_log();
  // A failure that an interrupt caused exits 130 or 143, whatever surfaced it.
  try {
    action();
    return 0;
  } catch (const cli::UsageError& e) {
    return fail(2, e.what());
  } catch (const AvisynthError& e) {
    // The plugin's (and the registry's) own words, unchanged.
    std::fprintf(stderr, "%s\n", e.what());
    return cli::failure_exit_code(1);
  } catch (const cli::RuntimeFailure& e) {
    return fail(cli::failure_exit_code(1), e.what());
  } catch (const media::MediaError& e) {
    return fail(cli::failure_exit_code(1), e.what());
  } catch (const std::bad_alloc&) {
    return fail(cli::failure_exit_code(1), "out of memory; try a shorter --frames range or a smaller input");
  } catch (const std::exception& e) {
    return fail(cli::failure_exit_code(1), e.what());
  }
}
