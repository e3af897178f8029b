/*
 * Fetches the audio of one frame from a clip: the timeline, when given, decides the span of
 * samples, otherwise the clip's frame rate does.
 */
#include "cli/frame_audio.h"

#include "base/audio_span.h"

namespace cli {

FrameAudio::FrameAudio(const VideoInfo& vi, const base::FrameTimeline* timeline)
    : vi_(vi), timeline_(timeline), frame_bytes_(vi.HasAudio() ? vi.BytesPerAudioSample() : 0) {}

std::vector<uint8_t> FrameAudio::read(IClip& clip, int n, IScriptEnvironment& env) const {
  std::vector<uint8_t> audio;
  if (frame_bytes_ <= 0) return audio;
  const base::AudioSpan span =
      timeline_ ? timeline_->audio_span(n, vi_.audio_samples_per_second)
                : base::frame_audio_span(n, vi_.audio_samples_per_second, vi_.fps_numerator, vi_.fps_denominator);
  audio.resize(static_cast<size_t>(span.count * frame_bytes_));
  // A frame too short to hold a sample gives an empty vector, without a call to the clip.
  if (span.count > 0) clip.GetAudio(audio.data(), span.start, span.count, &env);
  return audio;
}

}  // namespace cli
