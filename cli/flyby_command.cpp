// quorvane flyby INPUT [--json] [--plot FILE.png] [--temperature C]: the
// speed of each pass of a tone's source past the microphone, from the pitch
// alone, with no reference: the note at rest comes out of the fit.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "base/speed_of_sound.h"
#include "cli/audio_choice.h"
#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/flyby_audio.h"
#include "cli/flyby_plot.h"
#include "cli/flyby_report.h"
#include "cli/input_path.h"
#include "cli/output_checks.h"
#include "cli/synopsis.h"
#include "flyby/doppler_curve.h"
#include "host/script_environment.h"
#include "media/source_clip.h"
#include "media/writer.h"

namespace cli {

namespace {

// Inherits the frame selection so that add_selection_options can fill it along with the rest. The
// optional temperature stays empty unless the option is given, which is what selects the default
// speed of sound.
struct FlybyOptions : FrameSelection {
  std::string input;
  bool json = false;
  std::string plot;
  std::optional<double> temperature;
  bool overwrite = false;
  bool quiet = false;
  AudioOptions audio;
};

// Routes the audio, narrows it to the selected time, analyses it and prints the result. The
// samples are read here rather than through analyse_clip_audio because the plot needs them again.
void report_flyby(const FlybyOptions& o, const InputPath& input) {
  Handle<media::SourceClip> source = media::SourceClip::open(input.path());
  host::ScriptEnvironment env;
  const AudioRoute route =
      route_audio(input.path(), PClip(source.get()), AudioUse::doppler, o.audio, "the fly-by", o.quiet, input.shown());
  const VideoInfo& vi = route.clip->GetVideoInfo();
  // Must come before the length is worked out below, which divides by the rate.
  if (vi.audio_samples_per_second <= 0) throw RuntimeFailure("'" + input.shown() + "' has no audio to hear a fly-by in");
  // The frames a selection picks, as the stretch of time they show.
  double from_s = 0.0, to_s = static_cast<double>(vi.num_audio_samples) / vi.audio_samples_per_second;
  if (!o.frames.empty() || !o.start.empty() || !o.duration.empty() || !o.end.empty()) {
    const FrameRange range = select_frames(o, vi);
    // Frames become seconds through the clip's frame rate. The last frame counts until its end,
    // hence the + 1: frames 30 to 59 at 30 fps cover 1 s to 2 s.
    from_s = static_cast<double>(range.first) * vi.fps_denominator / vi.fps_numerator;
    to_s = static_cast<double>(range.last + 1) * vi.fps_denominator / vi.fps_numerator;
    if (const auto note = selection_note(o, range, vi.fps_numerator, vi.fps_denominator); note && !o.quiet)
      std::fprintf(stderr, "%s\n", note->c_str());
  }
  // By the formula in the option's help, 20 °C gives about 343.2 m/s. The same speed reaches the
  // plot's curve through the analysis.
  const double c = o.temperature ? flyby::speed_of_sound_at(*o.temperature) : base::kSpeedOfSound;
  const ClipSamples s = read_clip_audio(route.clip, env, from_s, to_s);
  const flyby::FlybyAnalysis a = flyby::analyse_flyby(s.samples, s.rate, s.first_time_s, c);
  // Thrown before anything is printed or drawn, so an input without a pass leaves stdout empty and
  // writes no plot.
  if (a.passes.empty())
    throw RuntimeFailure("no tonal sweep in '" + input.shown() +
                         "': no note falls in pitch as a source flies past (a fly-by needs the engine's or "
                         "propeller's note heard through the pass; choose the channel with --audio-channel)");
  const FlybyHeading heading{input.shown(), o.temperature};
  const std::string shown = o.json ? flyby_json(a, heading) : flyby_text(a, heading);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  // The report is flushed before the plot is written, so a failure in the plot doesn't take the
  // figures with it.
  std::fflush(stdout);
  if (!o.plot.empty()) {
    write_plot_png(o.plot, flyby_plot(s.samples, s.rate, s.first_time_s, a), o.overwrite);
    if (!o.quiet) std::fprintf(stderr, "wrote %s\n", o.plot.c_str());
  }
}

void run_flyby(const FlybyOptions& o) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. Both
  // limits are themselves excluded; at -273.15 the formula's speed of sound would be 0.
  if (o.temperature && !(*o.temperature > -273.15 && *o.temperature < 1000.0))
    throw UsageError("--temperature is the air's in °C, above -273.15");
  if (!o.plot.empty() && !media::writes_pictures(o.plot))
    throw UsageError("--plot '" + o.plot + "' is not a PNG name; give FILE.png");
  // Built outside the try because the handler needs it, and after the option checks, so a usage
  // error is reported without touching the input.
  const InputPath input(o.input);
  try {
    // Outputs are checked before the audio is analysed, so a refused plot name costs no decoding.
    if (!o.plot.empty()) check_outputs({o.plot}, input.path(), o.overwrite);
    report_flyby(o, input);
  } catch (...) {
    input.rethrow_in_own_words();
  }
}

}  // namespace

void add_flyby_command(CLI::App& app, CommandAction& action) {
  // Shared because the lambdas below keep the options after this function returns; each holds its
  // own copy of the pointer.
  auto o = std::make_shared<FlybyOptions>();
  CLI::App* sub = app.add_subcommand(
      "flyby", "measure the speed of each pass of a tone's source from its pitch alone, with no reference");
  sub->add_option("INPUT", o->input, "input media file (its audio is read); - for standard input")->required();
  sub->add_flag("--json", o->json, "print a JSON document instead of the lines");
  sub->add_option("--plot", o->plot, "write the spectrogram with the tracked note and the fitted curve")
      ->type_name("FILE.png");
  sub->add_option_function<double>(
         "--temperature", [o](const double& v) { o->temperature = v; },
         "the air's temperature in °C: the speed of sound is 331.3·√(1 + C/273.15) m/s, not the readout's 337")
      ->type_name("C");
  sub->add_flag("-y", o->overwrite, "overwrite an existing plot")->group(kCommonGroup);
  sub->add_flag("--quiet", o->quiet, "say nothing on stderr but errors")->group(kCommonGroup);
  add_selection_options(*sub, *o);
  // The channel the Doppler render reads, unless told; never conditioned.
  sub->add_option_function<int>(
         "--audio-stream", [o](const int& v) { o->audio.stream = v; },
         "audio stream with the engine's note, from 0 as ffmpeg's a:N (default: the one doppler reads)")
      ->type_name("N")
      ->group(kCommonGroup);
  sub->add_option_function<int>(
         "--audio-channel", [o](const int& v) { o->audio.channel = v; },
         "channel of that stream, from 1 (default: the one doppler reads)")
      ->type_name("N")
      ->group(kCommonGroup);
  // Parsing only stores the work in action; the caller runs it later. action is captured by
  // reference, so it must outlive the parse.
  sub->callback([o, &action] { action = [o] { run_flyby(*o); }; });
}

}  // namespace cli
