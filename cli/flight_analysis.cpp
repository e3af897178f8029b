/*
 * Surveys the channels of an input's usable audio streams for a pulse train, tallies how well each
 * train decodes, and keeps the frames of the one a render would choose. analyse_flight gathers the
 * results in lists that share one index per channel, and that index ties the chosen survey to its
 * report entry, frames and lead. starting_gauge_text then turns the chosen channel's servo ranges
 * into the text of a gauge file.
 */
#include "cli/flight_analysis.h"

#include <algorithm>

#include "base/audio_span.h"
#include "cli/audio_choice.h"
#include "cli/gauge_file.h"
#include "cli/inspect_audio.h"
#include "media/audio_streams.h"
#include "media/parallel_bands.h"
#include "media/source_clip.h"
#include "signal/frame_outcomes.h"
#include "telemetry/channel_table.h"

namespace cli {

namespace {

const char* polarity_text(sig::Polarity p) {
  switch (p) {
    case sig::Polarity::high_pulses: return "positive";
    case sig::Polarity::low_pulses: return "negative";
    default: return "unknown";
  }
}

}  // namespace

// Entry k of the span is video frame first + k: with first = 2, the entry at index 0 is tallied as
// frame 2.
sig::DecodeTally decode_tally(std::span<const sig::FrameDecode> frames, int32_t first, int32_t train_channels) {
  sig::DecodeTally tally(train_channels);
  for (size_t k = 0; k < frames.size(); ++k) tally.add(first + static_cast<int32_t>(k), frames[k]);
  return tally;
}

FlightAnalysis analyse_flight(const std::string& path, const std::string& shown, bool find_tone) {
  FlightAnalysis flight;
  {
    // The clip handle ends with this block; only the video format and the timeline are kept for
    // the analysis.
    Handle<media::SourceClip> source = media::SourceClip::open(path);
    flight.vi = source->GetVideoInfo();
    flight.timeline = source->timeline();
  }
  const VideoInfo& vi = flight.vi;
  Inspection& report = flight.inspection;
  report.input = shown;
  report.video_frames = vi.num_frames;
  std::vector<std::vector<sig::FrameDecode>> decodes;
  std::vector<sig::ChannelReport> surveys;
  std::vector<int32_t> leads;  // each channel's first analysed frame
  for (const media::AudioStreamInfo& s : media::list_audio_streams(path)) {
    // A skipped stream adds nothing to the lists, so an index into them is not a channel number.
    if (s.rate <= 0 || s.channels <= 0) continue;
    check_frame_period(shown, vi, s.rate, false);
    // The tone is looked for stream by stream until one has it; later streams are passed a null
    // pointer and leave the result alone.
    const bool looking = find_tone && flight.tone_stream < 0;
    std::vector<ChannelFindings> found =
        inspect_stream(path, vi, s, media::usable_cpus(), looking ? &flight.tone_found : nullptr);
    if (looking && flight.tone_found.channel > 0) flight.tone_stream = s.ordinal;
    // The frames held are those from the pulse window's lead on.
    const auto lead = static_cast<int32_t>(base::pulse_window_lead(s.rate, vi.fps_numerator, vi.fps_denominator));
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
        const sig::DecodeTally tally = decode_tally(f.frames, lead, ci.servo_channels);
        ci.decoded_frames = tally.decoded_frames();
        ci.undecoded = tally.missing();
        ci.warn = tally.warn();
      }
      report.audio.push_back(ci);
      // Moves the frames out of f, so the count and the tally above must be taken first.
      decodes.push_back(std::move(f.frames));
      surveys.push_back(f.survey);
      leads.push_back(lead);
    }
  }
  // The channel the renders read when not told otherwise, chosen as they choose it.
  if (const sig::ChannelReport* best = sig::choose_train(surveys)) {
    // choose_train returns a pointer into surveys, so the distance from its start is the shared
    // index. With a stereo stream 0 and a mono stream 1, index 2 is channel 1 of stream 1.
    const auto i = static_cast<size_t>(best - surveys.data());
    ChannelInspection& ci = report.audio[i];
    report.chosen = static_cast<int>(i);
    flight.train = surveys[i].train;
    flight.first_frame = leads[i];
    flight.train_windows = surveys[i].windows_decoded;
    flight.survey_windows = surveys[i].windows;
    flight.frames = std::move(decodes[i]);
    // The cap also bounds the ranges reported: a train of 12 channels gets servo ranges for the
    // first ten.
    const int read = std::min(ci.servo_channels, telemetry::kMaxDecodedChannels);  // the decoder reads ten at most
    if (read >= 1) {
      const sig::ServoRanges ranges = sig::servo_ranges(flight.frames, read);
      ci.servos = ranges.servos;
      ci.agreeing_frames = ranges.agreeing_frames;
    }
  }
  return flight;
}

std::optional<std::string> starting_gauge_text(const Inspection& report) {
  // Servos are filled for the chosen channel alone, and stay empty when its train has no channels;
  // then there is nothing to start a gauge file from.
  const ChannelInspection* chosen = report.chosen_channel();
  if (!chosen || chosen->servos.empty()) return std::nullopt;
  std::vector<MeasuredServo> servos;
  for (const sig::ServoRange& s : chosen->servos) servos.push_back({s.channel, s.min, s.median, s.max});
  return starting_gauge_file(report.input, chosen->stream, chosen->channel, servos);
}

}  // namespace cli
