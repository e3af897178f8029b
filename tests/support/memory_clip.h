// A clip held in memory, for tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "filter/host_interface.h"

namespace test_support {

class MemoryClip : public IClip {
 public:
  // frames: one per frame number; with fewer than vi.num_frames, frame n repeats frames[n % size], and
  // with none every frame is one zeroed frame of vi's format.
  // audio: raw interleaved sample frames of vi.sample_type, vi.nchannels samples each (u8, s16, s24, s32 or
  // float); sample frames past its end, like those outside [0, vi.num_audio_samples), read as silence.
  MemoryClip(const VideoInfo& vi, std::vector<PVideoFrame> frames, std::vector<uint8_t> audio, bool parity = false);

  // The stored handle itself, so a filter's MakeWritable copies it and the clip's frames stay unwritten.
  // n outside the clip is clamped to the nearest frame.
  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override;
  bool GetParity(int n) override;
  // Silence is the zero level of the sample type: 0x80 for 8-bit unsigned, 0 otherwise.
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override;
  void SetCacheHints(int cachehints, int frame_range) override;
  const VideoInfo& GetVideoInfo() override;

  int64_t get_frame_calls = 0, get_audio_calls = 0;  // counted, for tests

 private:
  VideoInfo vi_;
  std::vector<PVideoFrame> frames_;
  std::vector<uint8_t> audio_;
  bool parity_;
};

// An RGB32 VideoInfo with the given picture, rate, length and audio format.
VideoInfo rgb32_info(int width, int height, int fps_num, int fps_den, int num_frames, int audio_rate, int sample_type,
                     int nchannels, int64_t audio_samples);

// A frame of vi's format painted with a pattern that depends on seed and on every byte's position.
PVideoFrame pattern_frame(const VideoInfo& vi, int seed);

}  // namespace test_support
