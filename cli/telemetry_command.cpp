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

#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/interrupt.h"
#include "cli/output_checks.h"
#include "cli/progress.h"
#include "doppler/speed_readout.h"
#include "filter/telemetry_overlay.h"
#include "host/script_environment.h"
#include "media/output_file.h"
#include "media/source_clip.h"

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

void write_pulse_rows(std::ostream& out, TelemetryOverlay& filter, IScriptEnvironment& env, const FrameRange& range,
                      Progress& progress) {
  out << "frame,channel_count";
  for (int k = 1; k <= kMaxDecodedChannels; ++k) out << ",ch" << k;
  out << '\n';
  // Frames before the window lead have no full window and are not analysed.
  for (int n = std::max(range.first, filter.window_lead); n <= range.last; ++n) {
    if (interrupted()) throw RuntimeFailure("interrupted");
    filter.fetch_window(n, &env);
    const ChannelTable& t = filter.channels;
    out << n << ',' << t.channel_count;
    for (int k = 1; k <= kMaxDecodedChannels; ++k) {
      out << ',';
      if (k <= t.channel_count) out << t.value[k];
    }
    out << '\n';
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

void run_telemetry(const TelemetryOptions& o) {
  if (o.ref_bin.has_value() != o.fft_exp.has_value())
    throw UsageError("--ref-bin and --fft-exp go together; give both for the Doppler mode, or neither");
  if (!o.output.empty()) check_outputs({o.output}, o.input, o.overwrite);

  Handle<media::SourceClip> source = media::SourceClip::open(o.input);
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
  if (o.output.empty()) {
    rows(std::cout);
    if (!std::cout) throw RuntimeFailure("cannot write the CSV to standard output");
    return;
  }
  // The same way into place as every other output: a temporary file of its
  // own beside the final name, renamed only when complete, never over an
  // existing file without -y.
  media::write_whole_file(o.output, o.overwrite, rows);
  progress.clear();
  if (!o.quiet) std::fprintf(stderr, "wrote %s\n", o.output.c_str());
}

}  // namespace

void add_telemetry_command(CLI::App& app, CommandAction& action) {
  auto o = std::make_shared<TelemetryOptions>();
  CLI::App* sub = app.add_subcommand("telemetry", "write what the filter decodes on every frame as CSV");
  sub->add_option("INPUT", o->input, "input media file (video with audio)")->required();
  sub->add_option("-o,--output", o->output, "CSV file (default: standard output)");
  sub->add_flag("-y", o->overwrite, "overwrite an existing output");
  add_selection_options(*sub, *o);
  sub->add_flag("--quiet", o->quiet, "no progress line");
  sub->add_option_function<int>(
      "--ref-bin", [o](const int& v) { o->ref_bin = v; }, "Doppler: the tone's bin at rest");
  sub->add_option_function<int>(
      "--fft-exp", [o](const int& v) { o->fft_exp = v; }, "Doppler: transform size 2^E");
  sub->callback([o, &action] { action = [o] { run_telemetry(*o); }; });
}

}  // namespace cli
