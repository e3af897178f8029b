// quorvane doppler INPUT -o OUTPUT --ref-bin B --fft-exp E [--text-size N]:
// Doppler(clip, text size, reference bin, FFT size exponent).
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/commands.h"
#include "cli/render_pipeline.h"

namespace cli {

namespace {

struct DopplerOptions {
  RenderOptions render;
  int text_size = 128;
  int ref_bin = 0;
  int fft_exp = 0;
};

}  // namespace

void add_doppler_command(CLI::App& app, CommandAction& action) {
  auto options = std::make_shared<DopplerOptions>();
  CLI::App* sub = app.add_subcommand("doppler", "draw the Doppler peak bin and the speed it implies (Doppler)");
  add_render_options(*sub, options->render);
  sub->add_option("--ref-bin", options->ref_bin, "the expected (stationary) FFT bin")->required();
  sub->add_option("--fft-exp", options->fft_exp, "FFT size as a power of two, e.g. 12 for 4096")->required();
  sub->add_option("--text-size", options->text_size, "text height in 1/8 pixel")->capture_default_str();
  sub->callback([options, &action] {
    action = [options] {
      const DopplerOptions o = *options;
      render(o.render, [&o](host::ScriptEnvironment& env, const PClip& source) {
        return expect_clip(
            env.invoke("Doppler", {AVSValue(source), AVSValue(o.text_size), AVSValue(o.ref_bin), AVSValue(o.fft_exp)}),
            "Doppler");
      });
    };
  });
}

}  // namespace cli
