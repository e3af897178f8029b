#include "cli/frame_audio.h"

namespace cli {

namespace {

// First sample frame of frame n: n * rate * fps_den / fps_num, in 64 bits.
int64_t audio_start(const VideoInfo& vi, int64_t n) {
  return n * vi.audio_samples_per_second * vi.fps_denominator / vi.fps_numerator;
}

}  // namespace

FrameAudio::FrameAudio(const VideoInfo& vi) : vi_(vi), frame_bytes_(vi.HasAudio() ? vi.BytesPerAudioSample() : 0) {}

std::vector<uint8_t> FrameAudio::read(IClip& clip, int n, IScriptEnvironment& env) const {
  std::vector<uint8_t> audio;
  if (frame_bytes_ <= 0) return audio;
  const int64_t a0 = audio_start(vi_, n), a1 = audio_start(vi_, n + 1);
  audio.resize(static_cast<size_t>((a1 - a0) * frame_bytes_));
  if (a1 > a0) clip.GetAudio(audio.data(), a0, a1 - a0, &env);
  return audio;
}

}  // namespace cli
