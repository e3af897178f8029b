// A source clip for frame benchmarks: a synthetic flight's picture and audio
// rendered once, then handed out as a decoder would, a fresh unshared frame
// per request. The copy that makes the fresh frame happens in stage(), which
// the benchmark calls with its timer paused, so only the filter is timed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "filter/host_interface.h"
#include "host/video_frame.h"
#include "synth/synth_clip.h"

namespace bench {

class StagedClip : public IClip {
 public:
  StagedClip(const synth::FlightParams& params, IScriptEnvironment* env) {
    PClip flight = new synth::SynthClip(params);
    vi_ = flight->GetVideoInfo();
    picture_ = flight->GetFrame(vi_.num_frames / 2, env);
    audio_.resize(static_cast<size_t>(vi_.num_audio_samples * vi_.BytesPerAudioSample()));
    flight->GetAudio(audio_.data(), 0, vi_.num_audio_samples, env);
  }

  // Makes the frame that the next GetFrame hands out.
  void stage() { staged_ = host::copy_frame(*picture_); }

  PVideoFrame GetFrame(int, IScriptEnvironment*) override {
    if (!staged_) stage();
    PVideoFrame out = std::move(staged_);
    staged_ = PVideoFrame();
    return out;
  }
  bool GetParity(int) override { return false; }
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment*) override {
    const int64_t bpf = vi_.BytesPerAudioSample();
    auto* out = static_cast<uint8_t*>(buf);
    for (int64_t i = 0; i < count; ++i, out += bpf) {
      const int64_t s = start + i;
      if (s >= 0 && s < vi_.num_audio_samples)
        std::copy_n(audio_.data() + s * bpf, bpf, out);
      else
        std::fill_n(out, bpf, vi_.sample_type == SAMPLE_INT8 ? 0x80 : 0);
    }
  }
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

 private:
  VideoInfo vi_;
  PVideoFrame picture_;
  PVideoFrame staged_;
  std::vector<uint8_t> audio_;
};

}  // namespace bench
