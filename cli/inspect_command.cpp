// quorvane inspect INPUT [--json] [--write-config FILE.toml] [-y]: what the
// audio holds, channel by channel, read from the audio alone (no picture is
// decoded or drawn). For the channel the pulse-mode commands would choose,
// the range of every servo channel over the whole clip, and from it a
// starting gauge file.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "base/audio_span.h"
#include "cli/audio_choice.h"
#include "cli/channel_clip.h"
#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/gauge_file.h"
#include "cli/input_path.h"
#include "cli/inspect_report.h"
#include "cli/output_checks.h"
#include "cli/synopsis.h"
#include "media/audio_streams.h"
#include "media/output_file.h"
#include "media/source_clip.h"
#include "signal/channel_survey.h"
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

// Peak to peak against the full swing of the samples' scale (16-bit, or
// 8-bit for 8-bit streams). For a train, the swing between its two levels,
// which a lossy codec's overshoot at the edges does not move; for anything
// else, the extremes over the survey's windows.
std::optional<double> level_dbfs(const std::string& path, const PClip& pictures, const media::AudioStreamInfo& s,
                                 int channel, const sig::SurveyPlan& plan, const sig::ChannelReport& survey) {
  ChannelClip raw(pictures, media::open_audio_stream(path, s), s, channel, false);
  int32_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
  if (survey.has_train()) {
    lo = survey.train.low;
    hi = survey.train.high;
  } else {
    const int64_t len = std::min<int64_t>(std::llround(plan.window_ms * 1e-3 * plan.rate), plan.total_samples);
    if (len <= 0) return std::nullopt;
    std::vector<int32_t> samples(static_cast<size_t>(len));
    for (int32_t k = 0; k < plan.windows; ++k) {
      raw.read_samples(sig::survey_window_start(plan, k), samples);
      const auto [a, b] = std::minmax_element(samples.begin(), samples.end());
      lo = std::min(lo, *a);
      hi = std::max(hi, *b);
    }
  }
  if (hi <= lo) return std::nullopt;
  const double full = raw.GetVideoInfo().sample_type == SAMPLE_INT8 ? 256.0 : 65536.0;
  return 20.0 * std::log10((hi - lo) / full);
}

// Every analysed frame's decode of the samples the module reads: the frame
// before and the frame itself, conditioned as the renders condition them.
std::vector<sig::FrameDecode> decode_every_frame(ChannelClip& clip) {
  const VideoInfo& vi = clip.GetVideoInfo();
  const int32_t rate = vi.audio_samples_per_second;
  const int64_t spf = base::samples_per_frame(rate, vi.fps_numerator, vi.fps_denominator);
  std::vector<sig::FrameDecode> frames;
  if (spf <= 0) return frames;
  std::vector<int32_t> window(
      static_cast<size_t>(base::pulse_window_span(0, rate, vi.fps_numerator, vi.fps_denominator).count));
  telemetry::ChannelTable table = telemetry::initial_channel_table();
  for (int n = 1; n < vi.num_frames; ++n) {
    clip.read_samples(base::pulse_window_span(n, rate, vi.fps_numerator, vi.fps_denominator).start, window);
    sig::FrameDecode d;
    d.channel_count = sig::decode_window(window, rate, &table);
    for (int32_t k = 1; k <= std::min(d.channel_count, telemetry::kMaxDecodedChannels); ++k)
      d.value[static_cast<size_t>(k)] = table.value[k];
    frames.push_back(d);
  }
  return frames;
}

Inspection inspect(const std::string& path, const std::string& shown) {
  Handle<media::SourceClip> source = media::SourceClip::open(path);
  const PClip pictures(source.get());
  const VideoInfo& vi = source->GetVideoInfo();
  Inspection report;
  report.input = shown;
  report.video_frames = vi.num_frames;
  std::vector<std::vector<sig::FrameDecode>> decodes;
  for (const media::AudioStreamInfo& s : media::list_audio_streams(path)) {
    if (s.rate <= 0 || s.channels <= 0) continue;
    sig::SurveyPlan plan;
    plan.total_samples =
        s.samples >= 0 ? s.samples : base::frame_audio_start(vi.num_frames, s.rate, vi.fps_numerator, vi.fps_denominator);
    plan.rate = s.rate;
    for (int c = 1; c <= s.channels; ++c) {
      ChannelInspection ci;
      ci.stream = s.ordinal;
      ci.channel = c;
      // The same survey as the renders' choice of channel makes.
      const sig::ChannelReport survey = survey_audio_channel(path, pictures, s, c);
      ci.level_dbfs = level_dbfs(path, pictures, s, c, plan, survey);
      ci.pulse_train = survey.has_train();
      std::vector<sig::FrameDecode> frames;
      if (ci.pulse_train) {
        ci.servo_channels = survey.train.channel_count;
        ci.frame_period_ms = survey.train.frame_period_us / 1000.0;
        ci.polarity = polarity_text(survey.train.polarity);
        ChannelClip conditioned(pictures, media::open_audio_stream(path, s), s, c, true);
        frames = decode_every_frame(conditioned);
        ci.analysed_frames = static_cast<int>(frames.size());
        ci.decoded_frames = static_cast<int>(
            std::count_if(frames.begin(), frames.end(), [](const sig::FrameDecode& d) { return sig::decoded(d.channel_count); }));
      }
      report.audio.push_back(ci);
      decodes.push_back(std::move(frames));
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
