// The clip the module reads in place of the input: the input's pictures, and
// as its only audio channel the chosen channel of the chosen audio stream,
// conditioned for a pulse train unless told not to. The file written keeps
// the input's own audio; this clip's audio is for the overlay only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "filter/host_interface.h"
#include "media/audio_streams.h"
#include "signal/conditioned_reader.h"

namespace cli {

// One channel (from 0) of interleaved sample frames in the host's layout of
// `type`, in the decoder's scale: 16-bit signed, 8-bit unsigned minus 128,
// other types converted to 16-bit as the module converts them.
void channel_samples(const uint8_t* interleaved, int channels, int channel, int type, std::span<int32_t> out);

class ChannelClip : public IClip {
 public:
  // channel from 1. 8- and 16-bit streams keep their sample type; other types
  // become 16-bit by the module's own conversion, which it would make anyway.
  // `known`: the train as the survey of this channel saw it, for the
  // conditioning (null when there was none).
  ChannelClip(PClip pictures, std::unique_ptr<media::AudioReader> reader, const media::AudioStreamInfo& stream,
              int channel, bool condition, const sig::TrainEvidence* known = nullptr);

  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override { return pictures_->GetFrame(n, env); }
  bool GetParity(int n) override { return pictures_->GetParity(n); }
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override;
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

  // The samples the module reads, in its decoder's scale.
  void read_samples(int64_t start, std::span<int32_t> out);

 private:
  void read_raw(int64_t start, std::span<int32_t> out);

  PClip pictures_;
  std::unique_ptr<media::AudioReader> reader_;
  int channel_;  // from 0
  int source_type_;
  VideoInfo vi_;
  std::unique_ptr<sig::ConditionedReader> conditioned_;
  std::vector<uint8_t> interleaved_;
  std::vector<int32_t> samples_;
};

}  // namespace cli
