// quorvane telemetry INPUT [-o FILE.csv] [--ref-bin B --fft-exp E]: what the
// filter decodes (pulse modes) or finds (Doppler) on every frame, as CSV.
//
// The filter is our own TelemetryOverlay, linked in rather than reached
// through the module, so that its ChannelTable and peak can be read after
// each frame's analysis: the same window, conversion and decoder as the
// plugin's, without drawing anything.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/input_path.h"
#include "cli/interrupt.h"
#include "cli/output_checks.h"
#include "cli/progress.h"
#include "cli/synopsis.h"
#include "doppler/speed_readout.h"
#include "filter/telemetry_overlay.h"
#include "host/script_environment.h"
#include "media/output_file.h"
#include "media/source_clip.h"
#include "signal/train_detect.h"

namespace cli {

using filter::TelemetryOverlay;
using telemetry::ChannelTable;
using telemetry::kMaxDecodedChannels;

namespace {

struct TelemetryOptions : FrameSelection {
  std::string input;
  std::string output;  // empty: standard output
  bool overwrite = false;
  bool quiet = false;
  std::optional<int> ref_bin;
  std::optional<int> fft_exp;
};

// A train of more than the ten channels the decoder reads: the detector counts
// a whole pulse frame. Asked only while the decoder fills all ten.
std::optional<int32_t> extra_channels(const TelemetryOverlay& filter, int32_t rate) {
  std::vector<int32_t> samples(static_cast<size_t>(std::max(filter.window_len, 0)));
  for (int32_t i = 0; i < filter.window_len; ++i) samples[static_cast<size_t>(i)] = filter.read_sample(i);
  const sig::TrainEvidence train = sig::find_pulse_train(samples, rate);
  if (train.found && train.channel_count > kMaxDecodedChannels) return train.channel_count;
  return std::nullopt;
}

void write_pulse_rows(std::ostream& out, TelemetryOverlay& filter, IScriptEnvironment& env, const FrameRange& range,
                      Progress& progress) {
  out << "frame,channel_count";
  for (int k = 1; k <= kMaxDecodedChannels; ++k) out << ",ch" << k;
  out << '\n';
  const int32_t rate = filter.GetVideoInfo().audio_samples_per_second;
  bool warned = false;
  for (int n = range.first; n <= range.last; ++n) {
    if (interrupted()) throw RuntimeFailure("interrupted");
    out << n << ',';
    if (n < filter.window_lead) {
      // No full window yet, so nothing is analysed; the row keeps the rows
      // and the frames in step.
      out << std::string(kMaxDecodedChannels, ',') << '\n';
      progress.update(n - range.first + 1);
      continue;
    }
    filter.fetch_window(n, &env);
    const ChannelTable& t = filter.channels;
    out << t.channel_count;
    for (int k = 1; k <= kMaxDecodedChannels; ++k) {
      out << ',';
      if (k <= t.channel_count) out << t.value[k];
    }
    out << '\n';
    if (!warned && t.channel_count == kMaxDecodedChannels) {
      if (const auto carried = extra_channels(filter, rate)) {
        progress.clear();
        std::fprintf(stderr, "quorvane: warning: the pulse train carries %d channels; only the first %d are decoded\n",
                     *carried, kMaxDecodedChannels);
        warned = true;
      }
    }
    progress.update(n - range.first + 1);
  }
}

void write_doppler_rows(std::ostream& out, TelemetryOverlay& filter, IScriptEnvironment& env, const FrameRange& range,
                        Progress& progress) {
  out << "frame,peak_bin,speed\n";
  for (int n = range.first; n <= range.last; ++n) {
    if (interrupted()) throw RuntimeFailure("interrupted");
    const int32_t peak = filter.find_peak_bin(n, &env);
    out << n << ',' << peak << ',' << doppler::doppler_speed(filter.ref_bin, peak) << '\n';
    progress.update(n - range.first + 1);
  }
}

void write_telemetry(const TelemetryOptions& o, const std::string& input, const std::string& output) {
  Handle<media::SourceClip> source = media::SourceClip::open(input);
  host::ScriptEnvironment env;
  // Text size 0: nothing is drawn, only analysed. A reference bin of -1 is
  // the pulse mode, as the Doppler function makes it.
  const int32_t ref_bin = o.ref_bin.value_or(-1);
  PClip keep;
  auto* filter = new TelemetryOverlay(PClip(source.get()), 0, ref_bin, o.fft_exp.value_or(10), &env);
  keep = filter;
  const VideoInfo& vi = filter->GetVideoInfo();
  const FrameRange range = select_frames(o, vi);
  if (const auto note = selection_note(o, range, vi.fps_numerator, vi.fps_denominator); note && !o.quiet)
    std::fprintf(stderr, "%s\n", note->c_str());

  Progress progress(range.last - range.first + 1, o.quiet);
  auto rows = [&](std::ostream& out) {
    if (ref_bin == -1)
      write_pulse_rows(out, *filter, env, range, progress);
    else
      write_doppler_rows(out, *filter, env, range, progress);
    out.flush();
  };
  if (output.empty()) {
    rows(std::cout);
    if (!std::cout) throw RuntimeFailure("cannot write the CSV to standard output");
    return;
  }
  // The same way into place as every other output: a temporary file of its
  // own beside the final name, renamed only when complete, never over an
  // existing file without -y.
  media::write_whole_file(output, o.overwrite, rows);
  progress.clear();
  if (!o.quiet) std::fprintf(stderr, "wrote %s\n", output.c_str());
}

void run_telemetry(const TelemetryOptions& o) {
  if (o.ref_bin.has_value() != o.fft_exp.has_value())
    throw UsageError("--ref-bin and --fft-exp go together; give both for the Doppler mode, or neither");
  // "-o -" is standard output, as no output is; a file named "-" is ./-.
  const std::string output = o.output == "-" ? "" : o.output;
  const InputPath input(o.input);
  try {
    if (!output.empty()) check_outputs({output}, input.path(), o.overwrite);
    write_telemetry(o, input.path(), output);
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
  sub->add_option_function<int>(
      "--ref-bin", [o](const int& v) { o->ref_bin = v; }, "Doppler: the tone's bin at rest")
      ->type_name("B");
  sub->add_option_function<int>(
      "--fft-exp", [o](const int& v) { o->fft_exp = v; }, "Doppler: transform size 2^E")
      ->type_name("E");
  sub->callback([o, &action] { action = [o] { run_telemetry(*o); }; });
}

}  // namespace cli
