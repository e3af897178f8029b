// quorvane inspect INPUT [--json] [--write-config FILE.toml] [-y]: what the
// audio holds, channel by channel, read from the audio alone (no picture is
// decoded or drawn). For the channel the pulse-mode commands would choose,
// the range of every servo channel over the whole clip, and from it a
// starting gauge file.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/audio_span.h"
#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/gauge_file.h"
#include "cli/input_path.h"
#include "cli/inspect_audio.h"
#include "cli/inspect_report.h"
#include "cli/output_checks.h"
#include "cli/synopsis.h"
#include "media/audio_streams.h"
#include "media/output_file.h"
#include "media/parallel_bands.h"
#include "media/source_clip.h"
#include "signal/frame_outcomes.h"
#include "signal/servo_ranges.h"

namespace cli {

namespace {

struct InspectOptions {
  std::string input;
  bool json = false;
  std::string write_config;
  bool overwrite = false;
};

const char* polarity_text(sig::Polarity p) {
  switch (p) {
    case sig::Polarity::high_pulses: return "positive";
    case sig::Polarity::low_pulses: return "negative";
    default: return "unknown";
  }
}

Inspection inspect(const std::string& path, const std::string& shown) {
  Handle<media::SourceClip> source = media::SourceClip::open(path);
  const VideoInfo& vi = source->GetVideoInfo();
  Inspection report;
  report.input = shown;
  report.video_frames = vi.num_frames;
  std::vector<std::vector<sig::FrameDecode>> decodes;
  for (const media::AudioStreamInfo& s : media::list_audio_streams(path)) {
    if (s.rate <= 0 || s.channels <= 0) continue;
    std::vector<ChannelFindings> found = inspect_stream(path, vi, s, media::usable_cpus());
    for (int c = 1; c <= s.channels; ++c) {
      ChannelFindings& f = found[static_cast<size_t>(c - 1)];
      ChannelInspection ci;
      ci.stream = s.ordinal;
      ci.channel = c;
      ci.level_dbfs = f.level_dbfs;
      ci.pulse_train = f.survey.has_train();
      if (ci.pulse_train) {
        ci.servo_channels = f.survey.train.channel_count;
        ci.frame_period_ms = f.survey.train.frame_period_us / 1000.0;
        ci.polarity = polarity_text(f.survey.train.polarity);
        ci.analysed_frames = static_cast<int>(f.frames.size());
        // The frames held are those from the pulse window's lead on.
        const auto lead = static_cast<int32_t>(base::pulse_window_lead(s.rate, vi.fps_numerator, vi.fps_denominator));
        sig::DecodeTally tally(ci.servo_channels);
        for (size_t k = 0; k < f.frames.size(); ++k) tally.add(lead + static_cast<int32_t>(k), f.frames[k]);
        ci.decoded_frames = tally.decoded_frames();
        ci.undecoded = tally.missing();
        ci.warn = tally.warn();
      }
      report.audio.push_back(ci);
      decodes.push_back(std::move(f.frames));
    }
  }
  for (size_t i = 0; i < report.audio.size(); ++i) {
    ChannelInspection& ci = report.audio[i];
    if (!ci.pulse_train) continue;
    // The first channel with a train, in stream and channel order, is the one
    // the renders read when not told otherwise.
    report.chosen = static_cast<int>(i);
    const int read = std::min(ci.servo_channels, telemetry::kMaxDecodedChannels);  // the decoder reads ten at most
    if (read < 1) break;
    const sig::ServoRanges ranges = sig::servo_ranges(decodes[i], read);
    ci.servos = ranges.servos;
    ci.agreeing_frames = ranges.agreeing_frames;
    break;
  }
  return report;
}

void inspect_and_write(const InspectOptions& o, const InputPath& input) {
  const Inspection report = inspect(input.path(), input.shown());
  const std::string shown = o.json ? inspection_json(report) : inspection_table(report);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fflush(stdout);
  if (const ChannelInspection* c = report.chosen_channel(); c && c->warn)
    std::fprintf(stderr,
                 "quorvane: warning: the pulse train did not decode on %d of %d analysed frames (%.0f %%): on those "
                 "frames the gauges will not show where the sticks were\n",
                 c->analysed_frames - c->decoded_frames, c->analysed_frames,
                 100.0 * (c->analysed_frames - c->decoded_frames) / std::max(c->analysed_frames, 1));
  if (o.write_config.empty()) return;
  const ChannelInspection* chosen = report.chosen_channel();
  if (!chosen || chosen->servos.empty())
    throw RuntimeFailure("no pulse train decoded in '" + input.shown() + "'; '" + o.write_config +
                         "' was not written (check the audio, or give the surfaces with --surface)");
  std::vector<MeasuredServo> servos;
  for (const sig::ServoRange& s : chosen->servos) servos.push_back({s.channel, s.min, s.median, s.max});
  const std::string text = starting_gauge_file(input.shown(), chosen->stream, chosen->channel, servos);
  media::write_whole_file(o.write_config, o.overwrite, [&text](std::ostream& out) { out << text; });
  std::fprintf(stderr, "wrote %s: %zu servo channel%s to name\n", o.write_config.c_str(), servos.size(),
               servos.size() == 1 ? "" : "s");
}

void run_inspect(const InspectOptions& o) {
  const InputPath input(o.input);
  try {
    if (!o.write_config.empty()) check_outputs({o.write_config}, input.path(), o.overwrite);
    inspect_and_write(o, input);
  } catch (...) {
    input.rethrow_in_own_words();
  }
}

}  // namespace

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
