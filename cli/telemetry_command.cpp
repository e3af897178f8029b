// quorvane telemetry INPUT [-o FILE.csv] [--ref-bin B | --ref-hz F --fft-exp E]: what the
// filter decodes (pulse modes) or finds (Doppler) on every frame, as CSV.
//
// The analysis is the filter's, without the filter: the same checks,
// conversion and window (filter/audio_window.h), and the kernels the
// filter's frames call, the pulse-train decoder and the peak search.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "cli/argument_checks.h"
#include "cli/audio_choice.h"
#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/flyby_audio.h"
#include "cli/common_options.h"
#include "cli/input_path.h"
#include "cli/interrupt.h"
#include "cli/output_checks.h"
#include "cli/progress.h"
#include "cli/reference_bin.h"
#include "cli/retimed_clip.h"
#include "cli/synopsis.h"
#include "doppler/peak_search.h"
#include "doppler/speed_readout.h"
#include "filter/audio_window.h"
#include "filter/sample_type_converter.h"
#include "host/script_environment.h"
#include "media/output_file.h"
#include "media/source_clip.h"
#include "signal/train_detect.h"
#include "telemetry/channel_table.h"
#include "telemetry/pulse_decoder.h"

namespace cli {

using telemetry::ChannelTable;
using telemetry::kMaxDecodedChannels;

namespace {

struct TelemetryOptions : FrameSelection {
  std::string input;
  std::string output;  // empty: standard output
  bool overwrite = false;
  bool quiet = false;
  std::optional<int> ref_bin;
  std::optional<std::string> ref_hz;  // a frequency or "auto"
  std::optional<int> fft_exp;
  AudioOptions audio;
};

// The clip the analysis reads, converted as the filter converts it, and the
// window the filter would hold for it.
struct Analysis {
  PClip clip;
  VideoInfo vi;
  // The input's frames and the grid frame each one's window is of.
  base::FrameTimeline timeline;
  filter::AudioWindow shape;
  std::vector<uint8_t> window;
  int train_channels = 0;  // as the choice of channel saw them; 0 none

  // Reads frame n's window (n >= shape.lead).
  base::WindowSamples read(int32_t n, IScriptEnvironment& env) {
    clip->GetAudio(window.data(), shape.start(n, vi), shape.len, &env);
    return shape.samples(window.data(), vi);
  }
};

// A train of more than the ten channels the decoder reads: the detector counts
// a whole pulse frame. Asked only while the decoder fills all ten, where the
// survey saw no train.
std::optional<int32_t> extra_channels(const base::WindowSamples& window, int32_t rate) {
  std::vector<int32_t> samples(static_cast<size_t>(std::max(window.len, 0)));
  for (int32_t i = 0; i < window.len; ++i) samples[static_cast<size_t>(i)] = window(i);
  const sig::TrainEvidence train = sig::find_pulse_train(samples, rate);
  if (train.found && train.channel_count > kMaxDecodedChannels) return train.channel_count;
  return std::nullopt;
}

// A frame's own time in seconds, to the microsecond.
std::string time_text(const base::FrameTimeline& t, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", t.seconds(n));
  return text;
}

void write_pulse_rows(std::ostream& out, Analysis& a, IScriptEnvironment& env, const FrameRange& range,
                      Progress& progress, sig::DecodeTally& tally) {
  out << "frame,time,channel_count";
  for (int k = 1; k <= kMaxDecodedChannels; ++k) out << ",ch" << k;
  out << '\n';
  const int32_t rate = a.vi.audio_samples_per_second;
  ChannelTable t = telemetry::initial_channel_table();
  // The choice of channel warned already where its survey saw the count.
  bool warned = a.train_channels > 0;
  for (int n = range.first; n <= range.last; ++n) {
    if (interrupted()) throw RuntimeFailure("interrupted");
    out << n << ',' << time_text(a.timeline, n) << ',';
    const int32_t k = a.timeline.grid_frame(n);
    if (k < a.shape.lead) {
      // No full window yet, so nothing is analysed; the row keeps the rows
      // and the frames in step.
      out << std::string(kMaxDecodedChannels, ',') << '\n';
      progress.update(n - range.first + 1);
      continue;
    }
    const base::WindowSamples window = a.read(k, env);
    telemetry::decode_pulse_train(window, rate, t);
    tally.add(n, sig::frame_decode(t));
    out << t.channel_count;
    for (int k = 1; k <= kMaxDecodedChannels; ++k) {
      out << ',';
      if (k <= t.channel_count) out << t.value[k];
    }
    out << '\n';
    if (!warned && t.channel_count == kMaxDecodedChannels) {
      if (const auto carried = extra_channels(window, rate)) {
        progress.clear();
        std::fprintf(stderr, "quorvane: warning: %s\n", more_channels_warning(*carried, kMaxDecodedChannels).c_str());
        warned = true;
      }
    }
    progress.update(n - range.first + 1);
  }
}

void write_doppler_rows(std::ostream& out, Analysis& a, int32_t ref_bin, int32_t fft_size, IScriptEnvironment& env,
                        const FrameRange& range, Progress& progress) {
  out << "frame,time,peak_bin,speed\n";
  for (int n = range.first; n <= range.last; ++n) {
    if (interrupted()) throw RuntimeFailure("interrupted");
    const int32_t k = a.timeline.grid_frame(n);
    // Before the lead there is no full window: the filter shows the reference bin.
    const int32_t peak = k < a.shape.lead ? ref_bin : doppler::search_peak(a.read(k, env), fft_size, ref_bin).peak;
    out << n << ',' << time_text(a.timeline, n) << ',' << peak << ',' << doppler::doppler_speed(ref_bin, peak)
        << '\n';
    progress.update(n - range.first + 1);
  }
}

void write_telemetry(const TelemetryOptions& o, const std::string& input, const std::string& shown,
                     const std::string& output) {
  Handle<media::SourceClip> source = media::SourceClip::open(input);
  check_has_audio(input, shown);
  host::ScriptEnvironment env;
  // A reference bin of -1 is the pulse mode, as the Doppler function makes it.
  const bool doppler = o.fft_exp.has_value();
  int32_t ref_bin = o.ref_bin.value_or(doppler ? 1 : -1);
  const int32_t fft_exp = o.fft_exp.value_or(10);
  // A variable-rate input is read on its grid, as the renders read it.
  PClip pictures(source.get());
  if (source->timeline().variable())
    pictures = PClip(new RetimedClip(pictures, std::make_shared<const base::FrameTimeline>(source->timeline())));
  const AudioRoute route = route_audio(input, pictures, doppler ? AudioUse::doppler : AudioUse::pulse, o.audio,
                                       "the CSV", o.quiet, shown);
  Analysis a;
  a.train_channels = route.train_channels;
  a.clip = filter::SampleTypeConverter::Create(route.clip, SAMPLE_INT8 | SAMPLE_INT16, SAMPLE_INT16);
  a.vi = a.clip->GetVideoInfo();
  filter::check_clip(route.clip->GetVideoInfo(), a.vi, &env);
  a.shape = filter::size_window(a.vi, doppler, fft_exp, &env);
  if (o.ref_hz) {
    // The clip has audio and the exponent is one the window takes: both were checked just now.
    const int rate = a.vi.audio_samples_per_second;
    double hz = parse_ref_hz(*o.ref_hz).value_or(0.0);
    std::string said;
    if (*o.ref_hz == "auto") hz = automatic_reference_hz(route.clip, env, shown, said);
    const ReferenceBin bin = reference_bin(hz, rate, fft_exp);
    ref_bin = bin.bin;
    if (!route.note.empty()) std::fprintf(stderr, "%s\n", route.note.c_str());
    if (!said.empty() && !o.quiet) std::fprintf(stderr, "%s\n", said.c_str());
    if (!o.quiet) std::fprintf(stderr, "%s\n", describe_reference_bin(hz, rate, fft_exp, bin).c_str());
  } else if (!route.note.empty()) {
    std::fprintf(stderr, "%s\n", route.note.c_str());
  }
  if (!doppler) note_pulse_window(a.vi, o.quiet);
  a.window.assign(a.shape.bytes(), 0);
  a.timeline = source->timeline();
  const FrameRange range = select_frames(o, a.timeline);
  if (const auto note = selection_note(o, range, a.timeline); note && !o.quiet)
    std::fprintf(stderr, "%s\n", note->c_str());

  Progress progress(range.last - range.first + 1, o.quiet);
  sig::DecodeTally tally(route.train_channels);
  auto rows = [&](std::ostream& out) {
    if (!doppler)
      write_pulse_rows(out, a, env, range, progress, tally);
    else
      write_doppler_rows(out, a, ref_bin, int32_t{1} << fft_exp, env, range, progress);
    out.flush();
  };
  if (output.empty()) {
    rows(std::cout);
    if (!std::cout) throw RuntimeFailure("cannot write the CSV to standard output");
    progress.clear();
    report_decoded(tally, o.quiet, "the CSV");
    return;
  }
  // The same way into place as every other output: a temporary file of its
  // own beside the final name, renamed only when complete, never over an
  // existing file without -y.
  media::write_whole_file(output, o.overwrite, rows);
  progress.clear();
  if (!o.quiet) std::fprintf(stderr, "wrote %s\n", output.c_str());
  report_decoded(tally, o.quiet, "the CSV");
}

void run_telemetry(const TelemetryOptions& o) {
  if ((o.ref_bin || o.ref_hz) != o.fft_exp.has_value())
    throw UsageError(
        "--ref-bin (or --ref-hz) and --fft-exp go together; give both for the Doppler mode, or neither for the pulse "
        "CSV");
  if (o.fft_exp) check_fft_exp(*o.fft_exp);
  if (o.ref_hz) parse_ref_hz(*o.ref_hz);  // a bad one is a usage error before any file is opened
  if (o.ref_bin)
    check_ref_bin(*o.ref_bin,
                  "--ref-bin -1 would write the pulse CSV, not the Doppler one; give the tone's bin at rest, or "
                  "--ref-hz F, or leave out --ref-bin and --fft-exp for the pulse CSV");
  // "-o -" is standard output, as no output is; a file named "-" is ./-.
  const std::string output = o.output == "-" ? "" : o.output;
  const InputPath input(o.input);
  try {
    if (!output.empty()) check_outputs({output}, input.path(), o.overwrite);
    write_telemetry(o, input.path(), input.shown(), output);
  } catch (...) {
    input.rethrow_in_own_words();
  }
}

}  // namespace

void add_telemetry_command(CLI::App& app, CommandAction& action) {
  auto o = std::make_shared<TelemetryOptions>();
  CLI::App* sub = app.add_subcommand("telemetry", "write what the filter decodes on every frame as CSV");
  sub->add_option("INPUT", o->input, "input media file (video with audio); - for standard input")->required();
  sub->add_option("-o,--output", o->output, "CSV file (default, or -: standard output)")
      ->type_name("FILE.csv");
  sub->add_flag("-y", o->overwrite, "overwrite an existing output")->group(kCommonGroup);
  add_selection_options(*sub, *o);
  sub->add_flag("--quiet", o->quiet, "no progress line")->group(kCommonGroup);
  CLI::Option* bin = sub->add_option_function<int>(
                            "--ref-bin", [o](const int& v) { o->ref_bin = v; }, "Doppler: the tone's bin at rest")
                         ->type_name("B");
  CLI::Option* hz =
      sub->add_option_function<std::string>(
             "--ref-hz", [o](const std::string& v) { o->ref_hz = v; },
             "Doppler: the tone's frequency at rest in Hz, instead of --ref-bin; the nearest bin is used; auto: the "
             "note at rest of the clip's fly-by")
          ->type_name("F|auto");
  bin->excludes(hz);
  sub->add_option_function<int>(
      "--fft-exp", [o](const int& v) { o->fft_exp = v; }, "Doppler: transform size 2^E")
      ->type_name("E");
  add_audio_options(*sub, o->audio);
  sub->callback([o, &action] { action = [o] { run_telemetry(*o); }; });
}

}  // namespace cli
