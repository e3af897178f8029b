// quorvane calibrate INPUT -o OUTPUT [--text-size N]: QuorvaneCalibrate(clip),
// or with a text size of its own Doppler(clip, N, -1, 10), which builds the
// same calibration readout.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>

#include "cli/argument_checks.h"
#include "cli/commands.h"
#include "cli/render_pipeline.h"

namespace cli {

namespace {

struct CalibrateOptions {
  RenderOptions render;
  std::optional<int> text_size;
};

}  // namespace

void add_calibrate_command(CLI::App& app, CommandAction& action) {
  auto options = std::make_shared<CalibrateOptions>();
  CLI::App* sub = app.add_subcommand("calibrate", "draw each channel's pulse offset and its range (QuorvaneCalibrate)");
  add_render_options(*sub, options->render);
  sub->add_option_function<int>(
         "--text-size", [o = options.get()](const int& v) { o->text_size = v; },
         "text height in 1/8 pixel (default 128, the line spacing; larger text overlaps the lines)")
      ->type_name("N");
  sub->callback([options, &action] {
    action = [options] {
      if (options->text_size) check_text_size(*options->text_size, false);
      const std::optional<int> text_size = options->text_size;
      render(options->render, [text_size](host::ScriptEnvironment& env, const PClip& source) {
        if (!text_size)
          return expect_clip(env.invoke("QuorvaneCalibrate", {AVSValue(source)}), "QuorvaneCalibrate");
        // A reference bin of -1 is the pulse mode without surfaces: the readout.
        return expect_clip(env.invoke("Doppler", {AVSValue(source), AVSValue(*text_size), AVSValue(-1), AVSValue(10)}),
                           "Doppler");
      }, {AudioUse::pulse, "the calibration readout"});
    };
  });
}

}  // namespace cli
