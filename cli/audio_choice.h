// Which samples the module reads as its first audio channel, and what the
// command says about them:
//   --audio-stream N (from 0, as ffmpeg's a:N) and --audio-channel N (from
//   1) choose; without them a pulse-mode command looks for the train in
//   every channel of every audio stream and takes the first that carries
//   one, saying where unless it is stream 0, channel 1;
//   --raw-audio turns the conditioning of pulse trains off; Doppler reads
//   the chosen channel as it is.
// When no channel carries a train, a pulse-mode command warns that its
// output will show no data. After a pulse-mode run, one line tells on how
// many frames the train decoded and where it did not, by the one rule of a
// decoded frame (signal/frame_outcomes.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/channel_clip.h"
#include "cli/common_options.h"
#include "filter/host_interface.h"
#include "media/audio_streams.h"
#include "signal/channel_survey.h"
#include "signal/frame_outcomes.h"
#include "telemetry/channel_table.h"

namespace cli {

enum class AudioUse {
  pulse,    // calibrate, gauges, telemetry, run of a pulse function: the train, conditioned
  doppler,  // the chosen channel as it is
};

// What the module is given.
struct AudioRoute {
  PClip clip;                           // the source itself, or a ChannelClip over it
  ChannelClip* channel_clip = nullptr;  // when the module reads a chosen channel
  bool pulse = false;
  // Servo channels per pulse frame of the train the module reads, as the
  // survey saw it; 0 when it saw none (or did not look: Doppler).
  int train_channels = 0;
  // Where Doppler found its tone, to say once the command's checks passed; empty: nothing to say.
  std::string note;
};

// Where the choice of channel looks in a stream.
sig::SurveyPlan survey_plan(const media::AudioStreamInfo& stream, const VideoInfo& vi);

// The survey of one channel's raw samples over the whole clip, the one the
// choice of channel makes.
sig::ChannelReport survey_audio_channel(const std::string& path, const PClip& source,
                                        const media::AudioStreamInfo& stream, int channel);

// Refuses (RuntimeFailure) a clip whose frame period makes a frame's audio
// window longer than the pulse decoder times (frame rates under about
// 1 fps; in Doppler mode, one frame's audio), before any of its audio is read.
void check_frame_period(const std::string& shown, const VideoInfo& vi, int rate, bool doppler);

// `shows` names what stays empty without a train ("the gauges", "the
// calibration readout", "the CSV"). Throws UsageError for a stream or
// channel the input does not have.
// `shown` is how the warning names the input when that is not its path
// (standard input, spooled to a file).
AudioRoute route_audio(const std::string& path, const PClip& source, AudioUse use, const AudioOptions& options,
                       const std::string& shows, bool quiet, const std::string& shown = "");

// Follows the decode frame by frame, as the module does it, from the samples
// the module reads.
class DecodeWatch {
 public:
  explicit DecodeWatch(const AudioRoute& route);
  // After the module's frame n was analysed (frames before the window's
  // lead are not), which made the input's frame `shown` (n itself at a
  // constant rate): the decoded-frames line names that one.
  void frame_done(int n, int shown);
  // The decoded-frames line and its warning (report_decoded).
  void report(bool quiet, const std::string& shows) const;

  const sig::DecodeTally& tally() const { return tally_; }

 private:
  ChannelClip* clip_;
  PClip keep_;
  VideoInfo vi_;
  int64_t spf_ = 0;
  int64_t lead_ = 1;
  std::vector<int32_t> window_;
  telemetry::ChannelTable table_ = telemetry::initial_channel_table();
  sig::DecodeTally tally_;
};

// One line when the frame rate is so high that the pulse window had to take
// more than two frames to hold a whole pulse frame: how long it is, in frames
// and ms. Nothing with `quiet` or where two frames are enough.
void note_pulse_window(const VideoInfo& vi, bool quiet);

// The decoded-frames line: nothing with `quiet` or when no frame was analysed.
// When more than a small share of the frames failed, a warning too, even
// with `quiet`: `shows` (as route_audio takes it) is wrong there.
void report_decoded(const sig::DecodeTally& tally, bool quiet, const std::string& shows);
// The warning alone.
void warn_undecoded(const sig::DecodeTally& tally, const std::string& shows);

// The texts of the three, without the command's prefix; none where nothing
// is said.
std::optional<std::string> pulse_window_note(const VideoInfo& vi);
std::string decoded_line(const sig::DecodeTally& tally);
std::optional<std::string> undecoded_warning(const sig::DecodeTally& tally, const std::string& shows);

// What a pulse-mode command says, without the prefix: where it found the train
// when not at stream 0, channel 1; that no channel of `streams` carries one
// (`input` as quoted in the message); that the train has more channels than
// the decoder reads.
std::string train_found_note(int stream, int channel);
std::string no_train_warning(const std::vector<media::AudioStreamInfo>& streams, const std::string& input,
                             const std::string& shows);
std::string chosen_without_train_warning(int stream, int channel, int train_stream, int train_channel,
                                        const std::string& shows);
std::string more_channels_warning(int carried, int decoded);

// "1:3, 7, 20:25" and, past `limit` stretches, ", and K more".
std::string stretches_text(const std::vector<sig::FrameStretch>& stretches, size_t limit = 6);

}  // namespace cli
