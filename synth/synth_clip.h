// A synthetic flight as a clip: the test picture as RGB32 frames and the
// flight's audio, made on request, so that it can stand wherever a decoded
// media file would (the writer, the filter, tests and benchmarks).
#pragma once

#include <cstdint>

#include "filter/host_interface.h"
#include "synth/flight_audio.h"

namespace synth {

struct FlightParams {
  int32_t width = 1280;
  int32_t height = 720;
  int32_t fps_numerator = 30;
  int32_t fps_denominator = 1;
  double seconds = 10.0;
  // Every request gets the one frame 0 picture, painted once and shared, as
  // a host's frame cache would hand it out: benchmarks then time the filter,
  // not the painting.
  bool still_picture = false;
  AudioParams audio;
};

class SynthClip : public IClip {
 public:
  explicit SynthClip(FlightParams params);

  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override;
  bool GetParity(int) override { return false; }
  // Sample frames outside the clip read as silence.
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override;
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

  const FlightParams& params() const { return p_; }
  const VideoInfo& info() const { return vi_; }
  const FlightAudio& audio() const { return audio_; }

 private:
  FlightParams p_;
  FlightAudio audio_;
  VideoInfo vi_;
  PVideoFrame still_;
};

}  // namespace synth
