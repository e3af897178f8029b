// What inspect learns from one audio stream, reading it as few times as it
// can: the survey's windows once for all the channels (the same survey the
// renders' choice of channel makes), then, for the channels that carry a
// train, one pass over the whole stream in blocks, decoded by the reading
// thread while the block before it is conditioned and decoded frame by
// frame on the others.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "filter/host_interface.h"
#include "media/audio_streams.h"
#include "signal/channel_survey.h"
#include "signal/servo_ranges.h"

namespace cli {

struct ChannelFindings {
  sig::ChannelReport survey;
  std::optional<double> level_dbfs;  // none for digital silence
  // For a train channel, the frames the module analyses (from the pulse
  // window's lead to num_frames - 1) in order; else empty.
  std::vector<sig::FrameDecode> frames;
};

// The first channel of a stream that carries a steady tone and no train:
// where the survey found it, and its samples as the decoder's scale has them
// (16-bit, or 8-bit minus its middle), read in the same pass as the trains.
struct ToneFindings {
  int channel = 0;  // from 1; 0 when the stream has no such channel
  double hz = 0;    // the survey's strongest bin
  int rate = 0;
  bool eight_bit = false;
  std::vector<int16_t> samples;  // from the stream's first sample
};

// One entry a channel, channel 1 first. `threads`: how many may work at
// once, the reading thread included (1: all on the caller's thread). With
// `tone`, a tone channel is looked for too and read in the same pass.
std::vector<ChannelFindings> inspect_stream(const std::string& path, const VideoInfo& vi,
                                            const media::AudioStreamInfo& stream, int threads,
                                            ToneFindings* tone = nullptr);

}  // namespace cli
