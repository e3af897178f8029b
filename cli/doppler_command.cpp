// quorvane doppler INPUT -o OUTPUT (--ref-bin B | --ref-hz F) --fft-exp E [--text-size N]:
// Doppler(clip, text size, reference bin, FFT size exponent).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>

#include "cli/argument_checks.h"
#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/flyby_audio.h"
#include "cli/reference_bin.h"
#include "cli/render_pipeline.h"
#include "cli/synopsis.h"
#include "cli/text_size.h"

namespace cli {

namespace {

// At most one of ref_bin and ref_hz is set after parsing, and run_doppler refuses a command line
// with neither.
struct DopplerOptions {
  RenderOptions render;
  std::optional<int> text_size;  // default: from the height drawn on
  std::optional<int> ref_bin;
  std::optional<std::string> ref_hz;  // a frequency or "auto"
  int fft_exp = 0;
};

// Checks the arguments before render() starts, so a wrong command line fails without opening the
// input. The callback then builds the filter for whichever clip it is handed, which may happen
// more than once.
void run_doppler(const DopplerOptions& o) {
  if (!o.ref_bin && !o.ref_hz)
    throw UsageError("doppler needs the tone's frequency at rest: --ref-hz F (in Hz) or --ref-bin B");
  check_fft_exp(o.fft_exp);
  if (o.text_size) check_text_size(*o.text_size, false);
  if (o.ref_bin)
    check_ref_bin(*o.ref_bin,
                  "--ref-bin -1 would draw the calibration readout, not the Doppler one; give the tone's bin at rest, "
                  "or --ref-hz F, or use quorvane calibrate");
  // Said once, though the function may be built more than once (on the canvases of --overlay-only and --panel).
  bool said = false;
  // Empty for "auto" until the first build finds the note. It lives outside the callback, as said
  // does, so later builds reuse the frequency instead of searching again.
  std::optional<double> hz_found = o.ref_hz ? parse_ref_hz(*o.ref_hz) : std::nullopt;
  render(o.render, [&o, &said, &hz_found](host::ScriptEnvironment& env, const PClip& source) {
    // With --ref-hz this 1 is only a starting value, replaced below once the sample rate is known.
    // It stays when the clip has no audio rate, as a frequency cannot be turned into a bin without
    // one.
    int ref_bin = o.ref_bin.value_or(1);
    const int rate = source->GetVideoInfo().audio_samples_per_second;
    if (o.ref_hz && rate > 0) {
      if (!hz_found) {  // auto: the fly-by's note, found once
        std::string where;
        hz_found = automatic_reference_hz(source, env, o.render.input == "-" ? "standard input" : o.render.input, where);
        if (!o.render.quiet) std::fprintf(stderr, "%s\n", where.c_str());
      }
      const double hz = *hz_found;
      // The bin depends on rate and FFT size as well as the tone: at 48000 Hz and exponent 12 the
      // bins lie 48000 / 4096 = 11.72 Hz apart, at exponent 13 half that.
      const ReferenceBin bin = reference_bin(hz, rate, o.fft_exp);
      ref_bin = bin.bin;
      if (!o.render.quiet && !said)
        std::fprintf(stderr, "%s\n", describe_reference_bin(hz, rate, o.fft_exp, bin).c_str());
      said = true;
    }
    // Taken from the clip handed in, so on a canvas the default follows the canvas's height, not
    // the input's.
    const int text_size = o.text_size.value_or(default_text_size(source->GetVideoInfo().height));
    return expect_clip(
        env.invoke("Doppler", {AVSValue(source), AVSValue(text_size), AVSValue(ref_bin), AVSValue(o.fft_exp)}),
        "Doppler");
  }, {AudioUse::doppler, ""});
}

}  // namespace

void add_doppler_command(CLI::App& app, CommandAction& action) {
  auto options = std::make_shared<DopplerOptions>();
  // The option callbacks hold this plain pointer. It stays valid because the subcommand's own
  // callback, set at the end, keeps a shared owner.
  DopplerOptions* o = options.get();
  CLI::App* sub = app.add_subcommand("doppler", "draw the Doppler peak bin and the speed it implies (Doppler)");
  add_render_options(*sub, options->render);
  CLI::Option* bin = sub->add_option_function<int>(
      "--ref-bin", [o](const int& v) { o->ref_bin = v; }, "the expected (stationary) FFT bin")
      ->type_name("B");
  CLI::Option* hz = sub->add_option_function<std::string>(
      "--ref-hz", [o](const std::string& v) { o->ref_hz = v; },
      "the tone's frequency at rest in Hz, instead of --ref-bin; the nearest bin is used. auto: the note at rest "
      "of the clip's fly-by (the pass nearest the middle), as quorvane flyby finds it")
      ->type_name("F|auto");
  // CLI11 refuses the two together. Giving neither is not caught by the parser, so run_doppler
  // checks for that.
  bin->excludes(hz);
  sub->add_option("--fft-exp", options->fft_exp, "FFT size as a power of two, e.g. 12 for 4096")
      ->type_name("E")
      ->required();
  sub->add_option_function<int>(
         "--text-size", [o](const int& v) { o->text_size = v; },
         "text height in 1/8 pixel (default 128 up to 720 lines, in proportion to the height above)")
      ->type_name("N");
  // Parsing only stores the work; the copied shared_ptr keeps the options alive until the action
  // runs.
  sub->callback([options, &action] { action = [options] { run_doppler(*options); }; });
}

}  // namespace cli
