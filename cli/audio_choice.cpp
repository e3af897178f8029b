/*
 * Decides which channel of which audio stream is read, and afterwards tallies how well its pulse
 * train decoded. route_audio checks the options against the stream list, surveys channels where it
 * needs to and wraps the source in a ChannelClip. A DecodeWatch built from that route then reads
 * the same samples again through the same clip, one window a frame, and its tally feeds the
 * closing report. The text builders return strings without the command's prefix, which the
 * printing code adds on stderr. `quiet` silences the notes but not the warnings.
 */
#include "cli/audio_choice.h"

#include <cstdio>

#include "base/audio_span.h"
#include "cli/command_errors.h"
#include "cli/tone_channel.h"
#include "media/audio_streams.h"
#include "signal/channel_survey.h"
#include "telemetry/channel_table.h"

namespace cli {

namespace {

// Only appends an "s", so it suits regular nouns; 0 takes the plural, as in "0 channels".
std::string plural(int64_t n, const std::string& word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

std::string channels_text(int channels) {
  return channels == 1 ? "channel 1" : "channels 1-" + std::to_string(channels);
}

// Everything a survey looked at: "audio stream 0 (channels 1-2) and audio stream 1 (channel 1)".
std::string looked_at(const std::vector<media::AudioStreamInfo>& streams) {
  std::string text;
  for (size_t i = 0; i < streams.size(); ++i) {
    // The separator goes in front of an item, so the first gets none and the last gets " and ":
    // three streams read "a, b and c".
    if (i) text += i + 1 == streams.size() ? " and " : ", ";
    text += "audio stream " + std::to_string(streams[i].ordinal) + " (" + channels_text(streams[i].channels) + ")";
  }
  return text;
}

// A negative count means the length is unknown. The estimate is where the audio of the frame after
// the last would start: 250 frames at 25 fps and 48000 Hz give 480000 samples.
int64_t stream_samples(const media::AudioStreamInfo& s, const VideoInfo& vi) {
  if (s.samples >= 0) return s.samples;
  // As long as the pictures, when the container does not say.
  return base::frame_audio_start(vi.num_frames, s.rate, vi.fps_numerator, vi.fps_denominator);
}

}  // namespace

std::string train_found_note(int stream, int channel) {
  return "pulse train found in audio stream " + std::to_string(stream) + ", channel " + std::to_string(channel) +
         "; reading it from there";
}

std::string no_train_warning(const std::vector<media::AudioStreamInfo>& streams, const std::string& input,
                             const std::string& shows) {
  return "no pulse train in " + looked_at(streams) + " of " + input + "; " + shows +
         " will show no data (choose the channel with --audio-stream and --audio-channel)";
}

std::string chosen_without_train_warning(int stream, int channel, int train_stream, int train_channel,
                                        const std::string& shows) {
  // The numbers go into the suggested options unchanged, because the survey counts as the options
  // do: streams from 0, channels from 1.
  return "audio stream " + std::to_string(stream) + ", channel " + std::to_string(channel) +
         " (chosen by --audio-stream/--audio-channel or the gauge file) carries no pulse train, but audio stream " +
         std::to_string(train_stream) + ", channel " + std::to_string(train_channel) + " does; " + shows +
         " will show no data (choose it with --audio-stream " + std::to_string(train_stream) + " --audio-channel " +
         std::to_string(train_channel) + ")";
}

std::string more_channels_warning(int carried, int decoded) {
  return "the pulse train carries " + std::to_string(carried) + " channels; only the first " + std::to_string(decoded) +
         " are decoded";
}

// The train survey and the tone survey in route_audio are both given this plan, so their verdicts
// on a channel rest on the same view of the stream's length and rate.
sig::SurveyPlan survey_plan(const media::AudioStreamInfo& s, const VideoInfo& vi) {
  sig::SurveyPlan plan;
  plan.total_samples = stream_samples(s, vi);
  plan.rate = s.rate;
  return plan;
}

sig::ChannelReport survey_audio_channel(const std::string& path, const PClip& source, const media::AudioStreamInfo& s,
                                        int channel) {
  const sig::SurveyPlan plan = survey_plan(s, source->GetVideoInfo());
  // The last argument turns conditioning off, so the survey judges the samples as stored. The
  // probe owns a reader of its own, opened for this one channel and released on return, so a
  // survey leaves the reader of the final clip untouched.
  ChannelClip probe(source, media::open_audio_stream(path, s), s, channel, false);
  return sig::survey_channel([&probe](int64_t start, std::span<int32_t> out) { probe.read_samples(start, out); }, plan,
                             s.ordinal, channel);
}

void check_frame_period(const std::string& shown, const VideoInfo& vi, int rate, bool doppler) {
  // Without a positive rate and frame rate there is no period to judge, so such a clip passes
  // here.
  if (rate <= 0 || vi.fps_numerator <= 0 || vi.fps_denominator <= 0) return;
  // The two modes read different lengths, so one clip can pass in Doppler mode and fail in pulse
  // mode: at 1/2 fps and 48000 Hz one frame is 96000 samples (2 s), but a two-frame pulse window
  // is 4 s.
  const int64_t samples =
      doppler ? base::samples_per_frame(rate, vi.fps_numerator, vi.fps_denominator)
              : base::pulse_window_span(0, rate, vi.fps_numerator, vi.fps_denominator).count;
  if (!base::past_window_clock(samples, rate)) return;
  char period[64];
  // The cast comes before the division, which would otherwise drop the fraction. A rate of 1/2 fps
  // prints as "2 s (1/2 fps)".
  std::snprintf(period, sizeof period, "%.6g s (%d/%d fps)", static_cast<double>(vi.fps_denominator) / vi.fps_numerator,
                vi.fps_numerator, vi.fps_denominator);
  throw RuntimeFailure("'" + shown + "' has one frame every " + period +
                       ": a frame's audio window would span more than 2.1 s, longer than the pulse decoder times; "
                       "frame rates under about 1 fps are not analysed");
}

// Works in a fixed order: check the options, survey, then wrap the source. The two early returns,
// for an input without audio and for Doppler keeping the first channel, leave route.clip as the
// source and channel_clip null, which a DecodeWatch takes as nothing to follow.
AudioRoute route_audio(const std::string& path, const PClip& source, AudioUse use, const AudioOptions& o,
                       const std::string& shows, bool quiet, const std::string& shown) {
  AudioRoute route;
  route.clip = source;
  route.pulse = use == AudioUse::pulse;
  // Either option alone counts as a choice and stops the search; the other takes its default.
  // `--audio-stream 1` therefore means channel 1 of stream 1, even if the train is in channel 2.
  const bool given = o.stream || o.channel;
  const std::vector<media::AudioStreamInfo> streams = media::list_audio_streams(path);
  if (streams.empty()) {
    if (given) throw UsageError("'" + path + "' has no audio stream; --audio-stream and --audio-channel need one");
    return route;  // the module says that it needs audio
  }
  // This has to come before `stream` is used as an index below. Streams count from 0, so with
  // three of them 3 is refused with "give 0 to 2".
  if (o.stream && (*o.stream < 0 || *o.stream >= static_cast<int>(streams.size())))
    throw UsageError("--audio-stream " + std::to_string(*o.stream) + ": '" + path + "' has " +
                     plural(static_cast<int64_t>(streams.size()), "audio stream") +
                     (streams.size() == 1 ? "; give 0" : "; give 0 to " + std::to_string(streams.size() - 1)));
  int stream = o.stream.value_or(0);
  int channel = o.channel.value_or(1);
  // Runs ahead of the surveys, so a clip that is too slow is refused before time is spent reading
  // its audio. The rate is that of the stream asked for, or of stream 0 when none was.
  check_frame_period(shown.empty() ? path : shown, source->GetVideoInfo(), streams[static_cast<size_t>(stream)].rate,
                     use == AudioUse::doppler);
  // Channels count from 1, and their upper limit depends on the stream, so this check can only
  // follow the stream's.
  if (o.channel && (*o.channel < 1 || *o.channel > streams[static_cast<size_t>(stream)].channels))
    throw UsageError("--audio-channel " + std::to_string(*o.channel) + ": audio stream " + std::to_string(stream) +
                     " of '" + path + "' has " + plural(streams[static_cast<size_t>(stream)].channels, "channel") +
                     (streams[static_cast<size_t>(stream)].channels == 1
                          ? "; give 1"
                          : "; give 1 to " + std::to_string(streams[static_cast<size_t>(stream)].channels)));

  // Filled only when a survey finds a train; its `found` flag later decides whether the
  // ChannelClip is given any evidence.
  sig::TrainEvidence known;  // the chosen channel's train as the survey saw it
  // Every channel of every stream, surveyed; `skip` (stream, channel) is left out.
  auto survey_all = [&](int skip_stream, int skip_channel) {
    // The skipped pair spares a second survey of a channel already judged. Streams start at 0 and
    // channels at 1, so (-1, -1) matches nothing and skips nothing.
    std::vector<sig::ChannelReport> reports;
    for (const media::AudioStreamInfo& s : streams) {
      // A stream without a rate or channels gives a survey nothing to work on, so it yields no
      // report.
      if (s.rate <= 0 || s.channels <= 0) continue;
      for (int c = 1; c <= s.channels; ++c)
        if (s.ordinal != skip_stream || c != skip_channel) reports.push_back(survey_audio_channel(path, source, s, c));
    }
    return reports;
  };
  if (!given && use == AudioUse::doppler) {
    // The channel that holds the tone, read as it is: the input's own first
    // channel unless it carries the pulse train and another holds a tone.
    const int picked = [&] {
      // What the two surveys said of one channel: whether it carries a train, and the tone's
      // strength, which is compared with kToneProminenceDb below.
      struct Seen {
        int stream, channel;
        bool train;
        double tone;
      };
      std::vector<Seen> seen;
      for (const media::AudioStreamInfo& s : streams) {
        if (s.rate <= 0 || s.channels <= 0) continue;
        const sig::SurveyPlan plan = survey_plan(s, source->GetVideoInfo());
        for (int c = 1; c <= s.channels; ++c) {
          // One unconditioned probe serves both surveys of the channel, so the stream is opened
          // once a channel and not twice.
          ChannelClip probe(source, media::open_audio_stream(path, s), s, c, false);
          const sig::SampleReader read = [&probe](int64_t start, std::span<int32_t> out) {
            probe.read_samples(start, out);
          };
          seen.push_back({s.ordinal, c, sig::survey_channel(read, plan, s.ordinal, c).has_train(),
                          survey_tone(read, plan)});
        }
      }
      // The first channel surveyed keeps its place unless it carries a train, even when another
      // holds a stronger tone. Returning -1 means the source is used as it is.
      if (seen.empty() || !seen.front().train) return -1;
      // Entry 0 is known to carry the train, so the search starts at 1. A candidate must be free
      // of a train and reach the threshold, and the strict comparison keeps the earlier of two
      // equals: if entries 1 to 3 all qualify with tones of 30, 34 and 34, entry 2 wins.
      int best = -1;
      for (size_t i = 1; i < seen.size(); ++i)
        if (!seen[i].train && seen[i].tone >= kToneProminenceDb &&
            (best < 0 || seen[i].tone > seen[static_cast<size_t>(best)].tone))
          best = static_cast<int>(i);
      if (best < 0) return -1;
      // The choice leaves the lambda through these captured variables; the caller looks only at
      // the sign of the returned index.
      stream = seen[static_cast<size_t>(best)].stream;
      channel = seen[static_cast<size_t>(best)].channel;
      return best;
    }();
    if (picked < 0) return route;  // the input's own first channel, as it is
    // Said once the command's own checks have passed (report_note).
    if (!quiet)
      route.note = "quorvane: tone found in audio stream " + std::to_string(stream) + ", channel " +
                   std::to_string(channel) +
                   " (audio stream 0, channel 1 carries the pulse train); reading it from there";
  }
  if (!given && use == AudioUse::pulse) {
    // The channel that carries the train best, wherever it lies.
    const std::vector<sig::ChannelReport> reports = survey_all(-1, -1);
    // `found` refers to an element of `reports`, so the vector is kept in a variable while its
    // fields are copied out.
    if (const sig::ChannelReport* found = sig::choose_train(reports)) {
      stream = found->stream;
      channel = found->channel;
      route.train_channels = found->train.channel_count;
      known = found->train;
      if (!quiet && (stream != 0 || channel != 1))
        std::fprintf(stderr, "quorvane: %s\n", train_found_note(stream, channel).c_str());
    } else {
      // Printed even with `quiet`. `stream` and `channel` keep their defaults of 0 and 1, so the
      // command still runs, on the first channel.
      std::fprintf(stderr, "quorvane: warning: %s\n",
                   no_train_warning(streams, shown.empty() || shown == path ? "'" + path + "'" : shown, shows)
                       .c_str());
    }
  }
  // A survey's stream number is used here as an index, which relies on the list being in order of
  // ordinal, starting at 0.
  const media::AudioStreamInfo& chosen = streams[static_cast<size_t>(stream)];
  if (given && use == AudioUse::pulse) {
    // A channel the user chose is surveyed but not replaced: the result supplies the train's
    // channel count and the evidence for conditioning, or else leads to a warning.
    const sig::ChannelReport survey = survey_audio_channel(path, source, chosen, channel);
    // The remaining channels are surveyed only when this one has no train, since that reads from
    // every usable stream. If none of them has one either, nothing is printed here.
    if (survey.has_train()) {
      route.train_channels = survey.train.channel_count;
      known = survey.train;
    } else if (const std::vector<sig::ChannelReport> others = survey_all(chosen.ordinal, channel);
               const sig::ChannelReport* found = sig::choose_train(others)) {
      // Read as asked, but a gauge file made for another clip, or a slip of
      // the option, would draw noise without a word.
      std::fprintf(stderr, "quorvane: warning: %s\n",
                   chosen_without_train_warning(chosen.ordinal, channel, found->stream, found->channel, shows)
                       .c_str());
    }
  }
  // Whatever its count: the decoder reads ten, and the eleventh channel on
  // reads as nothing without a word.
  if (route.train_channels > telemetry::kMaxDecodedChannels)
    std::fprintf(stderr, "quorvane: warning: %s\n",
                 more_channels_warning(route.train_channels, telemetry::kMaxDecodedChannels).c_str());
  // Conditioning needs both pulse mode and the absence of --raw-audio. The evidence is passed only
  // if a survey found a train; otherwise the clip gets a null pointer.
  auto* clip = new ChannelClip(source, media::open_audio_stream(path, chosen), chosen, channel,
                               use == AudioUse::pulse && !o.raw, known.found ? &known : nullptr);
  // The PClip takes ownership of the new object. channel_clip is a plain pointer to the same one,
  // kept because read_samples belongs to ChannelClip, and it is valid only while a PClip holds the
  // clip.
  route.clip = clip;
  route.channel_clip = clip;
  return route;
}

// keep_ holds a reference to the clip, so clip_ stays valid even after the route is gone. The
// tally starts with the train's channel count from the survey, against which decoded frames are
// compared.
DecodeWatch::DecodeWatch(const AudioRoute& route)
    : clip_(route.channel_clip), keep_(route.clip), tally_(route.train_channels) {
  // Outside pulse mode spf_ stays 0, which makes frame_done return at once, so a caller may call
  // it in either mode.
  if (!clip_ || !route.pulse) return;
  vi_ = clip_->GetVideoInfo();
  spf_ = base::samples_per_frame(vi_.audio_samples_per_second, vi_.fps_numerator, vi_.fps_denominator);
  lead_ = base::pulse_window_lead(vi_.audio_samples_per_second, vi_.fps_numerator, vi_.fps_denominator);
  // Sized once, from the span at frame 0, and reused for each frame: the window's start moves with
  // the frame but its length is taken as constant.
  window_.resize(static_cast<size_t>(
      base::pulse_window_span(0, vi_.audio_samples_per_second, vi_.fps_numerator, vi_.fps_denominator).count));
}

void DecodeWatch::frame_done(int n, int shown) {
  // The module's pulse window: the frames before it that the lead takes, and the frame itself.
  if (!clip_ || n < lead_ || spf_ <= 0) return;
  // The samples come through the same ChannelClip that the route hands on, conditioning included.
  // `n` places the window while `shown` is what the tally records, so with a variable frame rate
  // window 12 may count for input frame 10.
  clip_->read_samples(
      base::pulse_window_span(n, vi_.audio_samples_per_second, vi_.fps_numerator, vi_.fps_denominator).start,
      window_);
  sig::decode_window(window_, vi_.audio_samples_per_second, &table_);
  tally_.add(shown, sig::frame_decode(table_));
}

std::string stretches_text(const std::vector<sig::FrameStretch>& stretches, size_t limit) {
  std::string text;
  for (size_t i = 0; i < stretches.size() && i < limit; ++i) {
    if (i) text += ", ";
    const sig::FrameStretch& s = stretches[i];
    text += s.first == s.last ? std::to_string(s.first) : std::to_string(s.first) + ":" + std::to_string(s.last);
  }
  // The remainder counts stretches, not frames: eight stretches with a limit of 6 end in ", and 2
  // more".
  if (stretches.size() > limit) text += ", and " + std::to_string(stretches.size() - limit) + " more";
  return text;
}

void DecodeWatch::report(bool quiet, const std::string& shows) const { report_decoded(tally_, quiet, shows); }

std::optional<std::string> pulse_window_note(const VideoInfo& vi) {
  // All three values are used as divisors or rates below, so a clip without audio or a frame rate
  // gets no note.
  if (vi.audio_samples_per_second <= 0 || vi.fps_numerator <= 0 || vi.fps_denominator <= 0) return std::nullopt;
  const int64_t rate = vi.audio_samples_per_second;
  const int64_t lead = base::pulse_window_lead(rate, vi.fps_numerator, vi.fps_denominator);
  // The lead is the number of frames before the analysed one, so a lead of 1 is the ordinary
  // two-frame window and needs no remark.
  if (lead <= 1) return std::nullopt;
  // Frame `lead` is the first that has a whole window behind it.
  const base::AudioSpan span = base::pulse_window_span(lead, rate, vi.fps_numerator, vi.fps_denominator);
  // Two frame periods in milliseconds; the floating constant keeps the division from truncating.
  // At 120/1 fps this is 16.7 ms.
  const double two_ms = 2e3 * vi.fps_denominator / vi.fps_numerator;
  char text[320];
  // With a lead of 2 the text says that the window spans 3 frames and that frames 0 to 1 are not
  // analysed.
  std::snprintf(text, sizeof text,
                "at %d/%d fps two frames (%.1f ms) cannot hold a whole pulse frame; the pulse window spans "
                "%lld frames (%.1f ms), so frames 0 to %lld are not analysed",
                vi.fps_numerator, vi.fps_denominator, two_ms, static_cast<long long>(lead + 1),
                1e3 * static_cast<double>(span.count) / static_cast<double>(rate), static_cast<long long>(lead - 1));
  return std::string(text);
}

void note_pulse_window(const VideoInfo& vi, bool quiet) {
  if (quiet) return;
  if (const auto note = pulse_window_note(vi)) std::fprintf(stderr, "quorvane: %s\n", note->c_str());
}

namespace {

// What the failing frames decoded as, where that was something other than
// nothing: " (3 with another channel count than the train's 8, 1 with a width
// outside a servo's 700-2300 us)".
std::string faults_text(const sig::DecodeTally& tally) {
  // The counts need not add up to the failed frames, since a frame that decoded as nothing is in
  // neither. When both are 0 the text is empty, so decoded_line can append it unconditionally.
  const sig::FaultCounts f = tally.faults();
  std::string text;
  if (f.channel_count)
    text += std::to_string(f.channel_count) + " with another channel count than the train's " +
            std::to_string(tally.train_channels());
  // The comma is needed only if the first fault wrote something. The limits are stored as offsets
  // from the neutral pulse, so it is added back to print widths.
  if (f.width)
    text += (text.empty() ? "" : ", ") + std::to_string(f.width) + " with a width outside a servo's " +
            std::to_string(telemetry::kNeutralPulseUs + sig::kServoMinOffsetUs) + "-" +
            std::to_string(telemetry::kNeutralPulseUs + sig::kServoMaxOffsetUs) + " us";
  return text.empty() ? text : " (" + text + ")";
}

}  // namespace

// Expects at least one analysed frame; report_decoded returns before this call when the tally is
// empty.
std::string decoded_line(const sig::DecodeTally& tally) {
  const int32_t decoded = tally.decoded_frames();
  if (decoded == tally.frames())
    return "pulse train decoded on " + (tally.frames() == 1 ? std::string("the one analysed frame")
                                                            : "all " + std::to_string(tally.frames()) + " analysed frames");
  const std::vector<sig::FrameStretch> missing = tally.missing();
  // The singular needs one stretch of one frame: 7 to 7 reads "frame 7", while 7 to 9 reads
  // "frames 7:9".
  return "pulse train decoded on " + std::to_string(decoded) + " of " + plural(tally.frames(), "analysed frame") +
         "; not on " + (missing.size() == 1 && missing[0].first == missing[0].last ? "frame " : "frames ") +
         stretches_text(missing) + faults_text(tally);
}

std::optional<std::string> undecoded_warning(const sig::DecodeTally& tally, const std::string& shows) {
  const int32_t decoded = tally.decoded_frames();
  // Without a known train and nothing decoded, the choice of channel has
  // already warned that there is no train.
  if (!tally.warn() || (decoded == 0 && tally.known_channels() == 0)) return std::nullopt;
  const int32_t failed = tally.frames() - decoded;
  char share[32];
  // The share is of analysed frames, not of the whole clip: 30 failures in 200 print as "15 %".
  std::snprintf(share, sizeof share, "%.0f %%", 100.0 * failed / tally.frames());
  // The verb follows the exact text of `shows`. "the gauges" is the one plural handled, so another
  // plural subject would need its own case.
  return "the pulse train did not decode on " + std::to_string(failed) + " of " +
         plural(tally.frames(), "analysed frame") + " (" + share + "): on those frames " + shows +
         (shows == "the gauges" ? " do" : " does") + " not show where the sticks were";
}

void report_decoded(const sig::DecodeTally& tally, bool quiet, const std::string& shows) {
  // The tally is empty when no frame reached the lead, or when the route was not in pulse mode.
  if (tally.frames() == 0) return;
  if (!quiet) std::fprintf(stderr, "quorvane: %s\n", decoded_line(tally).c_str());
  warn_undecoded(tally, shows);
}

void warn_undecoded(const sig::DecodeTally& tally, const std::string& shows) {
  if (const auto warning = undecoded_warning(tally, shows))
    std::fprintf(stderr, "quorvane: warning: %s\n", warning->c_str());
}

}  // namespace cli
