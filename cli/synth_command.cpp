// quorvane synth -o OUTPUT [--seconds S] [--size WxH] [--fps N[/D]] [--rate HZ]
//                [--sample-format u8|s16|s32|flt] [--audio-channels N] [--pulse-channels N] [--tone HZ] ...:
// writes a synthetic flight, a moving test picture over a servo pulse train.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>

#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/output_checks.h"
#include "cli/render_pipeline.h"
#include "cli/synopsis.h"
#include "host/script_environment.h"
#include "media/output_file.h"
#include "synth/synth_clip.h"
#include "synth/widths_csv.h"

namespace cli {

namespace {

// The values as the command line gives them, before flight_of checks them together. A tone or
// fly_by of 0 stands for none.
struct SynthOptions {
  OutputOptions output;
  double seconds = 10.0;
  std::string size = "1280x720";
  std::string fps = "30";
  int rate = 48000;
  std::string sample_format = "s16";
  int audio_channels = 2;
  int pulse_channels = 8;
  double tone = 0.0;
  double fly_by = 0.0;
  double fly_by_distance = 30.0;
  std::optional<double> fly_by_at;  // none: mid-clip
  int harmonics = 1;
  std::string widths;
  double level = 0.5;
  double offset = 0.0;
  bool invert = false;
  std::string widths_csv;
};

// "A<sep>B" as two positive integers.
bool parse_pair(const std::string& text, char sep, int& a, int& b) {
  const size_t at = text.find(sep);
  if (at == std::string::npos) return false;
  const auto x = parse_int(text.substr(0, at)), y = parse_int(text.substr(at + 1));
  if (!x || !y || *x <= 0 || *y <= 0) return false;
  // Written only once both halves are valid, so a failed call leaves the caller's values alone.
  // With '/' as separator, 30000/1001 gives 30000 and 1001.
  a = *x;
  b = *y;
  return true;
}

// Any other name falls through to float, so the names allowed by --sample-format must match those
// handled here; one added there alone would come out as float.
int sample_type_of(const std::string& name) {
  if (name == "u8") return SAMPLE_INT8;
  if (name == "s16") return SAMPLE_INT16;
  if (name == "s32") return SAMPLE_INT32;
  return SAMPLE_FLOAT;
}

// Holds the checks that need a text taken apart or several options at once, which the option
// table's checks, seeing one value at a time, cannot make. Throws UsageError at the first mistake.
synth::FlightParams flight_of(const SynthOptions& o) {
  synth::FlightParams p;
  if (!parse_pair(o.size, 'x', p.width, p.height) || p.width > 16384 || p.height > 16384)
    throw UsageError("--size '" + o.size + "' is not a picture size; write WxH, e.g. --size 1280x720");
  // A rate without a slash fails as a pair and is then read as a whole number over 1, so 30
  // becomes 30/1.
  if (!parse_pair(o.fps, '/', p.fps_numerator, p.fps_denominator)) {
    const auto n = parse_int(o.fps);
    if (!n || *n <= 0) throw UsageError("--fps '" + o.fps + "' is not a frame rate; write N or N/D, e.g. 30000/1001");
    p.fps_numerator = *n;
    p.fps_denominator = 1;
  }
  if (!(o.seconds > 0.0) || o.seconds > 24 * 3600.0)
    throw UsageError("--seconds must be more than 0 and at most a day");
  p.seconds = o.seconds;
  // At 30 frames a second, 0.03 s makes 0.9 of a frame and is refused, while 0.04 s makes 1.2 and
  // passes.
  if (o.seconds * p.fps_numerator / p.fps_denominator < 1.0)
    throw UsageError("--seconds " + std::to_string(o.seconds) + " is shorter than one frame");

  synth::AudioParams& a = p.audio;
  a.rate = o.rate;
  a.sample_type = sample_type_of(o.sample_format);
  a.channels = o.audio_channels;
  a.pulse.channels = o.pulse_channels;
  a.pulse.level = o.level;
  a.pulse.offset = o.offset;
  a.pulse.inverted = o.invert;
  // The train swings by level/2 either side of the offset; full scale is -1 to 1.
  if (std::abs(o.offset) + o.level / 2 > 1.0 + 1e-9)
    std::fprintf(stderr, "quorvane: warning: --level %g with --offset %g goes past full scale; the train is clipped\n",
                 o.level, o.offset);
  if (!o.widths.empty()) {
    std::stringstream list(o.widths);
    std::string item;
    while (std::getline(list, item, ',')) {
      const auto w = parse_int(item);
      if (!w || *w < 500 || *w > 2500)
        throw UsageError("--widths '" + o.widths + "': each width is whole microseconds from 500 to 2500");
      a.pulse.fixed_widths.push_back(*w);
    }
    // Fewer widths than channels are allowed. With --pulse-channels 0 even a single width is
    // refused, as 1 is more than 0.
    if (static_cast<int>(a.pulse.fixed_widths.size()) > o.pulse_channels)
      throw UsageError("--widths gives " + std::to_string(a.pulse.fixed_widths.size()) + " widths for " +
                       std::to_string(o.pulse_channels) + " pulse channels; give at most --pulse-channels of them");
  }
  a.tone.frequency_hz = o.tone;
  a.tone.fly_by_speed_ms = o.fly_by;
  // The midpoint depends on --seconds, so it is worked out here and not as an option default: a 10
  // s clip gives 5 s.
  a.tone.fly_by_at_s = o.fly_by_at.value_or(o.seconds / 2);
  a.tone.fly_by_distance_m = o.fly_by_distance;
  a.tone.harmonics = o.harmonics;
  if (o.fly_by != 0.0 && o.tone <= 0.0) throw UsageError("--fly-by needs a --tone to carry it");
  // Nothing records whether the distance was given, so a value other than 30.0 counts as given.
  // The number must equal the default in SynthOptions, or a plain run without a fly-by would be
  // refused.
  if ((o.fly_by_at || o.fly_by_distance != 30.0) && o.fly_by == 0.0)
    throw UsageError("--fly-by-distance and --fly-by-at shape a fly-by; give its speed with --fly-by M/S");
  if (o.harmonics > 1 && o.tone <= 0.0) throw UsageError("--harmonics needs a --tone to carry them");
  // Sampled audio carries frequencies only below half its rate: at 48000 a tone of 24000 is
  // already refused. No tone, 0, passes.
  if (o.tone >= o.rate / 2.0) throw UsageError("--tone must lie below half the --rate");
  return p;
}

// The widths under a temporary name, put in place after the clip.
media::TempOutput write_widths(const std::string& path, const synth::SynthClip& clip) {
  return media::write_temp_file(path, [&](std::ostream& out) {
    const VideoInfo& vi = clip.info();
    // The clip's length in microseconds, taken from the samples it holds and not from --seconds:
    // 480000 samples at 48000 a second give 10000000.
    const double until_us = 1e6 * static_cast<double>(vi.num_audio_samples) / vi.audio_samples_per_second;
    synth::write_widths_csv(out, clip.audio().train(), until_us);
  });
}

// CLI11's range checks let a NaN through (every comparison with it is
// false), and a NaN tone or level synthesises silence: refuse it, and
// infinities with it, before any range is checked.
const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      // An end still at the start means no number was read, and leftover text, as in 3s, is
      // refused too. A number too large for a double, such as 1e999, becomes infinity and fails
      // the last test.
      if (end == text.c_str() || *end != '\0' || !std::isfinite(value))
        return "'" + text + "' is not a finite number";
      return "";
    },
    "FINITE");

}  // namespace

// Registers the subcommand without doing its work: parsing fills the options, and the callback
// then only stores an action to be run later. `action` is held by reference, so it must still
// exist when the command line is parsed.
void add_synth_command(CLI::App& app, CommandAction& action) {
  // Shared, because CLI11 writes to these fields and the lambdas read them after this function has
  // returned.
  auto o = std::make_shared<SynthOptions>();
  CLI::App* sub =
      app.add_subcommand("synth", "write a synthetic flight: moving test picture, servo pulse train in the audio");
  add_output_options(*sub, o->output);
  sub->add_option("--seconds", o->seconds, "length")
      ->type_name("S")
      ->check(kFinite)
      ->capture_default_str();
  sub->add_option("--size", o->size, "picture size WxH")->type_name("WxH")->capture_default_str();
  sub->add_option("--fps", o->fps, "frame rate N or N/D")
      ->type_name("N[/D]")
      ->capture_default_str();
  sub->add_option("--rate", o->rate, "audio samples per second")->type_name("HZ")
      ->check(CLI::Range(1000, 384000))
      ->capture_default_str();
  sub->add_option("--sample-format", o->sample_format, "audio sample type")
      ->type_name("u8|s16|s32|flt")
      ->check(CLI::IsMember({"u8", "s16", "s32", "flt"}))
      ->capture_default_str();
  sub->add_option("--audio-channels", o->audio_channels, "audio channels; the pulse train is on the first")
      ->type_name("N")
      ->check(CLI::Range(1, 8))
      ->capture_default_str();
  sub->add_option("--pulse-channels", o->pulse_channels, "servo channels in the train; 0 for none")
      ->type_name("N")
      ->check(CLI::Range(0, synth::kMaxPulseChannels))
      ->capture_default_str();
  // No default is shown, because the stored 0 means no tone and could not be typed: PositiveNumber
  // refuses it.
  sub->add_option("--tone", o->tone, "a sine tone of this frequency on the other audio channels (all, with no train)")
      ->type_name("HZ")
      ->check(kFinite)
      ->check(CLI::PositiveNumber);
  sub->add_option("--fly-by", o->fly_by, "the tone's source flies past at this speed in m/s, closest mid-clip")
      ->type_name("M/S")
      ->check(kFinite)
      ->check(CLI::Range(-300.0, 300.0));
  sub->add_option("--fly-by-distance", o->fly_by_distance, "the fly-by's closest distance from the microphone in metres")
      ->type_name("M")
      ->check(kFinite)
      ->check(CLI::Range(0.0, 100000.0))
      ->capture_default_str();
  // Set through a function so that the optional stays empty unless the option is given; flight_of
  // needs that to tell mid-clip from a chosen time.
  sub->add_option_function<double>(
         "--fly-by-at", [o](const double& v) { o->fly_by_at = v; },
         "when the source is closest, in seconds from the start (default: mid-clip)")
      ->type_name("S")
      ->check(kFinite);
  sub->add_option("--harmonics", o->harmonics,
                  "the tone with overtones up to the Nth harmonic, each 0.6 of the one below (1: a pure tone)")
      ->type_name("N")
      ->check(CLI::Range(1, synth::kMaxHarmonics))
      ->capture_default_str();
  sub->add_option("--widths", o->widths, "fixed widths in µs for channels 1, 2, ... (W1,W2,...); the rest sweep")
      ->type_name("W1,W2,...");
  sub->add_option("--level", o->level, "pulse swing, peak to peak, as a fraction of full scale")
      ->type_name("L")
      ->check(kFinite)
      ->check(CLI::Range(0.0, 2.0))
      ->capture_default_str();
  sub->add_option("--offset", o->offset, "middle of the swing as a fraction of full scale")
      ->type_name("O")
      ->check(kFinite)
      ->check(CLI::Range(-1.0, 1.0))
      ->capture_default_str();
  sub->add_flag("--invert", o->invert, "pulses go low instead of high");
  sub->add_option("--widths-csv", o->widths_csv, "also write the widths of every pulse frame as CSV")
      ->type_name("FILE.csv");
  sub->callback([o, &action] {
    action = [o] {
      // Comes first, so that a usage mistake is told before any file is written.
      const synth::FlightParams params = flight_of(*o);
      // The writer keeps 8- and 16-bit audio only; the wider types exist for
      // in-memory clips (tests, benchmarks) until it learns to store them.
      if ((o->sample_format == "s32" || o->sample_format == "flt") && !o->output.quiet)
        std::fprintf(stderr, "quorvane: warning: '%s' stores --sample-format %s audio as 16-bit PCM\n",
                     o->output.output.c_str(), o->sample_format.c_str());
      // PClip takes over ownership. The plain pointer is kept because write_widths needs the
      // SynthClip type; it is valid only while `clip` holds the object and must not be deleted.
      auto* flight = new synth::SynthClip(params);
      PClip clip = flight;
      // Both names are checked in one call, before the temporary file for the widths is made.
      if (!o->widths_csv.empty()) check_outputs({o->output.output, o->widths_csv}, "", o->output.overwrite);
      std::optional<media::TempOutput> widths;
      if (!o->widths_csv.empty()) widths.emplace(write_widths(o->widths_csv, *flight));
      host::ScriptEnvironment env;
      write_clip(clip, env, o->output);
      // Reached only when write_clip did not throw, so a failed clip puts no new CSV under its
      // final name.
      if (widths) {
        widths->commit(o->output.overwrite);
        if (!o->output.quiet) std::fprintf(stderr, "wrote %s\n", o->widths_csv.c_str());
      }
    };
  });
}

}  // namespace cli
