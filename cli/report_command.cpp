// quorvane report INPUT -o FILE.html [--config FILE.toml] [-y]: a flight
// report for the browser, one self-contained page. The audio is read once,
// by the analysis inspect makes (flight_analysis.h); the only pictures
// decoded are the few thumbnails, drawn through the module with the gauges
// of --config when it is given.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>

#include "cli/argument_checks.h"
#include "cli/audio_choice.h"
#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/flight_analysis.h"
#include "cli/gauge_file.h"
#include "cli/input_path.h"
#include "cli/output_checks.h"
#include "cli/plugin_loader.h"
#include "cli/render_pipeline.h"
#include "cli/retimed_clip.h"
#include "cli/report_data.h"
#include "cli/report_page.h"
#include "cli/synopsis.h"
#include "cli/text_size.h"
#include "host/script_environment.h"
#include "media/audio_streams.h"
#include "media/output_file.h"
#include "media/parallel_bands.h"
#include "media/source_clip.h"
#include "media/still_image.h"
#include "telemetry/channel_table.h"

namespace cli {

namespace {

// At most this many; a clip with fewer frames gives one thumbnail per frame.
constexpr int kThumbnails = 6;
constexpr int kThumbnailWidth = 320;

// Bound to the parser's options and read when the action runs. An empty config means thumbnails
// without gauges.
struct ReportOptions {
  std::string input;
  std::string output;
  std::string config;
  std::string plugin;
  bool overwrite = false;
  bool quiet = false;
};

// What a render of this input would print about its audio, in its order.
std::vector<std::string> render_warnings(const FlightAnalysis& flight, const std::string& path,
                                         const std::string& shown, const std::vector<SurfaceOption>& surfaces) {
  std::vector<std::string> out;
  const ChannelInspection* chosen = flight.inspection.chosen_channel();
  if (!chosen) {
    const std::vector<media::AudioStreamInfo> streams = media::list_audio_streams(path);
    if (streams.empty()) {
      try {
        // Called for the text of its refusal: the exception becomes a line on the page, and the
        // report is still written.
        check_has_audio(path, shown);
      } catch (const UsageError& refused) {
        out.push_back(refused.what());  // the renders refuse such an input
      }
    } else
      out.push_back("warning: " + no_train_warning(streams, shown == path ? "'" + path + "'" : shown, "the gauges"));
    // What follows describes the decoded train, so it is left out when no channel was chosen.
    return out;
  }
  // Stream 0, channel 1 goes without a note; a train found anywhere else is named.
  if (chosen->stream != 0 || chosen->channel != 1) out.push_back(train_found_note(chosen->stream, chosen->channel));
  if (auto note = pulse_window_note(flight.vi)) out.push_back(*note);
  // Without --config the surfaces list is empty, so no gauge is measured against the train's
  // channels.
  for (const std::string& w : channel_beyond_train_warnings(surfaces, flight.train.channel_count))
    out.push_back("warning: " + w);
  if (flight.train.channel_count > telemetry::kMaxDecodedChannels)
    out.push_back("warning: " + more_channels_warning(flight.train.channel_count, telemetry::kMaxDecodedChannels));
  const sig::DecodeTally tally = decode_tally(flight);
  // A tally without frames would have nothing to state, so the line is skipped.
  if (tally.frames() > 0) out.push_back(decoded_line(tally));
  if (auto warning = undecoded_warning(tally, "the gauges")) out.push_back("warning: " + *warning);
  return out;
}

// A few frames spread over the flight, each the middle of its share.
std::vector<int> thumbnail_frames(int frames) {
  std::vector<int> picked;
  const int count = std::min(kThumbnails, frames);
  // With 100 frames and six shares this picks 8, 25, 41, 58, 75 and 91; with 3 frames it picks 0,
  // 1 and 2. The 64-bit product keeps a large frame count from overflowing before the division. No
  // frames means count 0 and an empty list.
  for (int i = 0; i < count; ++i) picked.push_back(static_cast<int>((2 * int64_t{i} + 1) * frames / (2 * count)));
  return picked;
}

// Takes one of two paths. Without a gauge file the source's own frames are scaled down and no
// module is loaded; with one, the pictures go through route_audio() and the plugin function first.
// Either way a thumbnail carries the input frame's number and time.
std::vector<Thumbnail> thumbnails(const ReportOptions& o, const std::string& path, const FlightAnalysis& flight,
                                  const GaugeFile* file) {
  std::vector<Thumbnail> out;
  const VideoInfo& vi = flight.vi;
  const std::vector<int> picked = thumbnail_frames(flight.timeline.frames());
  if (picked.empty()) return out;
  Handle<media::SourceClip> source = media::SourceClip::open(path);
  if (!file) {
    // GetFrame() takes an environment; this one has no plugin behind it.
    host::ScriptEnvironment env;
    for (int n : picked) {
      PVideoFrame frame = source->GetFrame(n, &env);
      out.push_back({n, frame_time(flight, n), media::jpeg_thumbnail(*frame, vi, kThumbnailWidth)});
    }
    return out;
  }
  // The gauges as `gauges --config` draws them; declared before the clips it makes.
  LoadedPlugin plugin = load_plugin(o.plugin);
  // The gauge file's choice of stream and channel goes to route_audio(), so the gauges follow it
  // and not the channel the analysis chose.
  AudioOptions audio;
  audio.stream = file->audio_stream;
  audio.channel = file->audio_channel;
  // A variable-rate input is drawn on its grid, as the renders draw it.
  PClip pictures(source.get());
  if (flight.timeline.variable())
    pictures = PClip(new RetimedClip(pictures, std::make_shared<const base::FrameTimeline>(flight.timeline)));
  // The true stands where render() passes its quiet option; the page gets its audio notes from
  // render_warnings().
  const AudioRoute route = route_audio(path, pictures, AudioUse::pulse, audio, "the gauges", true, path);
  // The file's text size wins; otherwise it follows from the picture height. A result that is no
  // clip ends in a RuntimeFailure naming the function.
  PClip clip = expect_clip(
      plugin.env->invoke("Quorvane", gauge_arguments(route.clip, file->text_size.value_or(default_text_size(vi.height)),
                                                     file->surfaces)),
      "Quorvane");
  // The frames come from the module's clip, so the JPEG is made with that clip's format and size,
  // not those of the analysis.
  const VideoInfo& shown = clip->GetVideoInfo();
  for (int n : picked) {
    // On a variable-rate input the clip is numbered by grid frame, so n is translated before the
    // fetch. The thumbnail below keeps n itself.
    PVideoFrame frame = clip->GetFrame(flight.timeline.variable() ? flight.timeline.grid_frame(n) : n, plugin.env.get());
    out.push_back({n, frame_time(flight, n), media::jpeg_thumbnail(*frame, shown, kThumbnailWidth)});
  }
  return out;
}

// Names the page's download after the output: "out/flight.v2.html" gives "flight.v2.csv", as just
// the last extension goes. A leading dot is no extension, so ".html" gives ".html.csv"; a path
// ending in '/' leaves no name and gives "flight.csv".
std::string csv_name(const std::string& output) {
  std::string name = output.substr(output.find_last_of('/') == std::string::npos ? 0 : output.find_last_of('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return (name.empty() ? std::string("flight") : name) + ".csv";
}

// Gathers the whole report in memory and writes it last, so a failure in the analysis, the
// thumbnails or the tone comes before the output is written. The gauge file and the chart script
// are read first, ahead of the long audio analysis.
void write_report(const ReportOptions& o, const InputPath& input) {
  std::optional<GaugeFile> file;
  if (!o.config.empty()) {
    file = read_gauge_file(o.config);
    if (file->surfaces.empty())
      throw UsageError("'" + o.config + "' has no [[surface]] block; fill in at least one surface, or leave out "
                       "--config for thumbnails without gauges");
  }
  const std::string chartjs = read_chartjs();
  FlightAnalysis flight = analyse_flight(input.path(), input.shown(), true);
  // The tone's analysis runs while the thumbnails are decoded.
  std::future<FlightTone> tone;
  if (flight.tone_stream >= 0)
    tone = std::async(std::launch::async, [&flight] {
      // The task reads flight by reference, so these members must stay unchanged until get(). The
      // future is declared after flight, and the destructor of a future from std::async waits; if
      // the thumbnails throw, the task therefore ends before flight is destroyed.
      return read_flight_tone(flight.tone_found, flight.tone_stream, flight.vi, media::usable_cpus());
    });

  ReportContent content;
  // A pointer, not a copy: the tone stored in flight further down is seen when the summary is
  // made.
  content.flight = &flight;
  content.warnings = render_warnings(flight, input.path(), input.shown(),
                                     file ? file->surfaces : std::vector<SurfaceOption>{});
  // Without audio the module draws nothing but refuses: the pictures alone.
  const bool gauges = file && !flight.inspection.audio.empty();
  content.thumbnails = thumbnails(o, input.path(), flight, gauges ? &*file : nullptr);
  // Waits for the task and rethrows what it threw. It has to come before tone_found is emptied,
  // which the task reads, and before the CSV and summary, which look for flight.tone.
  if (tone.valid()) flight.tone = tone.get();
  flight.tone_found = {};
  content.thumbnails_note = gauges ? "The gauges are those of " + o.config + "."
                            : file ? "No gauges: the input has no audio."
                                   : "";
  content.config = starting_gauge_text(flight.inspection);
  content.csv_name = csv_name(o.output);
  content.version = QV_VERSION;
  const std::string csv = report_csv(flight);
  const std::string page = report_page(chartjs, report_summary_json(content), csv, "Flight report: " + input.shown());
  media::write_whole_file(o.output, o.overwrite, [&page](std::ostream& out) { out << page; });
  if (o.quiet) return;
  const sig::DecodeTally tally = decode_tally(flight);
  const std::string decoded =
      flight.inspection.chosen_channel()
          ? "pulse train decoded on " + std::to_string(tally.decoded_frames()) + " of " + std::to_string(tally.frames()) +
                " analysed"
          : std::string("no pulse train");
  // The size is rounded up to whole KiB: 1025 bytes show as 2.
  std::fprintf(stderr, "wrote %s: %d frames, %s%s, %zu KiB\n", o.output.c_str(), flight.timeline.frames(),
               decoded.c_str(), flight.tone ? ", a tone" : "", (page.size() + 1023) / 1024);
}

// The InputPath is built outside the try block because the handler needs it to reword the failure.
// Outputs are checked before any analysis, so a refused output costs no decoding.
void run_report(const ReportOptions& o) {
  const InputPath input(o.input);
  try {
    check_outputs({o.output}, input.path(), o.overwrite);
    write_report(o, input);
  } catch (...) {
    input.rethrow_in_own_words();
  }
}

}  // namespace

// The parser keeps references into the options, and the callback and the action hold shared
// ownership, so they outlive this function.
void add_report_command(CLI::App& app, CommandAction& action) {
  auto o = std::make_shared<ReportOptions>();
  CLI::App* sub = app.add_subcommand(
      "report", "write a flight report: one HTML page with every servo channel charted over the flight");
  sub->add_option("INPUT", o->input, "input media file (video with audio); - for standard input")->required();
  sub->add_option("-o,--output", o->output, "the page to write")->type_name("FILE.html")->required();
  sub->add_option("--config", o->config, "gauge file (TOML): its gauges are drawn on the thumbnails")
      ->type_name("FILE.toml");
  sub->add_flag("-y", o->overwrite, "overwrite an existing output")->group(kCommonGroup);
  sub->add_flag("--quiet", o->quiet, "no summary line")->group(kCommonGroup);
  sub->add_option("--plugin", o->plugin, "plugin module (default: Quorvane.so beside quorvane)")
      ->type_name("PATH")
      ->group(kCommonGroup);
  // Parsing just stores the action; the report runs when the caller invokes it. Since action is
  // captured by reference, it must still exist while the command line is parsed.
  sub->callback([o, &action] { action = [o] { run_report(*o); }; });
}

}  // namespace cli
