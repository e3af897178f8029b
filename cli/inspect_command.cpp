// quorvane inspect INPUT [--json] [--write-config FILE.toml] [-y]: what the
// audio holds, channel by channel, read from the audio alone (no picture is
// decoded or drawn). For the channel the pulse-mode commands would choose,
// the range of every servo channel over the whole clip, and from it a
// starting gauge file.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/flight_analysis.h"
#include "cli/gauge_file.h"
#include "cli/input_path.h"
#include "cli/inspect_report.h"
#include "cli/output_checks.h"
#include "cli/synopsis.h"
#include "media/output_file.h"
#include "signal/servo_ranges.h"

namespace cli {

namespace {

struct InspectOptions {
  std::string input;
  bool json = false;
  std::string write_config;
  bool overwrite = false;
};

// The report goes to standard output and every other message to standard error, so --json output
// stays one parseable document. The report is printed before the gauge file is dealt with, so it
// is shown even when that step fails.
void inspect_and_write(const InspectOptions& o, const InputPath& input) {
  const Inspection report = analyse_flight(input.path(), input.shown()).inspection;
  const std::string shown = o.json ? inspection_json(report) : inspection_table(report);
  // Flushed at once, so that the report comes before the messages on standard error when both
  // streams lead to the same place.
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fflush(stdout);
  // No chosen channel means no warning. With 150 of 200 analysed frames decoded it reports 50 of
  // 200 (25 %); the max keeps the division defined when no frame was analysed.
  if (const ChannelInspection* c = report.chosen_channel(); c && c->warn)
    std::fprintf(stderr,
                 "quorvane: warning: the pulse train did not decode on %d of %d analysed frames (%.0f %%): on those "
                 "frames the gauges will not show where the sticks were\n",
                 c->analysed_frames - c->decoded_frames, c->analysed_frames,
                 100.0 * (c->analysed_frames - c->decoded_frames) / std::max(c->analysed_frames, 1));
  if (o.write_config.empty()) return;
  // Two cases end here: no channel was chosen, or the chosen one has no servo ranges to start a
  // file from. The test has to stay ahead of the lines below, which dereference chosen.
  const ChannelInspection* chosen = report.chosen_channel();
  if (!chosen || chosen->servos.empty())
    throw RuntimeFailure("no pulse train decoded in '" + input.shown() + "'; '" + o.write_config +
                         "' was not written (check the audio, or give the surfaces with --surface)");
  const std::string text = *starting_gauge_text(report);
  const size_t servos = chosen->servos.size();
  media::write_whole_file(o.write_config, o.overwrite, [&text](std::ostream& out) { out << text; });
  std::fprintf(stderr, "wrote %s: %zu servo channel%s to name\n", o.write_config.c_str(), servos,
               servos == 1 ? "" : "s");
}

// input is built outside the try because the handler needs it, and it must live through the whole
// analysis: a temporary copy of standard input is removed when it goes.
void run_inspect(const InspectOptions& o) {
  const InputPath input(o.input);
  try {
    // Checked before the analysis, so an output that is refused costs no reading of the audio.
    if (!o.write_config.empty()) check_outputs({o.write_config}, input.path(), o.overwrite);
    inspect_and_write(o, input);
  } catch (...) {
    // Has to be called inside the handler, as it rethrows the failure in flight; messages then say
    // "standard input" instead of the name that was opened.
    input.rethrow_in_own_words();
  }
}

}  // namespace

// The options are held by a shared pointer that the callback and then the action copy, so the
// fields bound here are still there when the action runs after parsing.
void add_inspect_command(CLI::App& app, CommandAction& action) {
  auto o = std::make_shared<InspectOptions>();
  CLI::App* sub = app.add_subcommand(
      "inspect", "say which audio channel carries the pulse train, what it is like, and each servo's range");
  sub->add_option("INPUT", o->input, "input media file (its audio is read); - for standard input")->required();
  sub->add_flag("--json", o->json, "print a JSON document instead of the table");
  sub->add_option("--write-config", o->write_config,
                  "write a starting gauge file (TOML) with one commented [[surface]] per servo channel")
      ->type_name("FILE.toml");
  sub->add_flag("-y", o->overwrite, "overwrite an existing gauge file")->group(kCommonGroup);
  sub->callback([o, &action] { action = [o] { run_inspect(*o); }; });
}

}  // namespace cli
