// quorvane calibrate INPUT -o OUTPUT: QuorvaneCalibrate(clip).
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/commands.h"
#include "cli/render_pipeline.h"

namespace cli {

// The options are shared because parsing fills them, and the action reads them, after this
// function has returned.
void add_calibrate_command(CLI::App& app, CommandAction& action) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* sub = app.add_subcommand("calibrate", "draw each channel's pulse offset and its range (QuorvaneCalibrate)");
  add_render_options(*sub, *options);
  // Parsing only stores the action; the caller runs it later. `action` is held by reference here,
  // so it must outlive the parse.
  sub->callback([options, &action] {
    action = [options] {
      render(*options, [](host::ScriptEnvironment& env, const PClip& source) {
        return expect_clip(env.invoke("QuorvaneCalibrate", {AVSValue(source)}), "QuorvaneCalibrate");
      }, {AudioUse::pulse, "the calibration readout"});
    };
  });
}

}  // namespace cli
