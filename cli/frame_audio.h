// The audio that plays with frame n of a clip, as the writer takes it: whole
// sample frames of the clip's sample type, interleaved.
#pragma once

#include <cstdint>
#include <vector>

#include "base/frame_timeline.h"
#include "filter/host_interface.h"

namespace cli {

class FrameAudio {
 public:
  // `timeline`, for frames at their own times: the audio from frame n's
  // time to the next one's (kept by the caller while this reads).
  explicit FrameAudio(const VideoInfo& vi, const base::FrameTimeline* timeline = nullptr);
  // Empty when the clip has no audio.
  std::vector<uint8_t> read(IClip& clip, int n, IScriptEnvironment& env) const;

 private:
  VideoInfo vi_;
  const base::FrameTimeline* timeline_;
  int frame_bytes_;  // bytes of one sample frame, 0 without audio
};

}  // namespace cli
