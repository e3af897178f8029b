/*
 * Paints one solid-colour frame at construction and hands that same frame out for each request,
 * while audio and parity go through a SharedAudio to the source clip. SharedAudio keeps the last
 * stretch it read, so clips holding the same instance cost one source read when they ask for equal
 * stretches one after the other.
 */
#include "compose/background_clip.h"

#include <cstring>

#include "host/video_frame.h"

namespace compose {

SharedAudio::SharedAudio(PClip source) : source_(std::move(source)), vi_(source_->GetVideoInfo()) {}

void SharedAudio::read(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) {
  const int64_t frame_bytes = vi_.BytesPerAudioSample();
  if (buf == nullptr || count <= 0 || frame_bytes <= 0) return;
  const size_t bytes = static_cast<size_t>(count * frame_bytes);
  // Start and count must both match: after 1600 samples from 0, a request for 800 from 0 reads the
  // source again.
  if (start != start_ || count != count_) {
    bytes_.resize(bytes);
    count_ = -1;  // a failed read leaves nothing to reuse
    ++source_reads;
    source_->GetAudio(bytes_.data(), start, count, env);
    start_ = start;
    count_ = count;
  }
  std::memcpy(buf, bytes_.data(), bytes);
}

// audio is copied into the delegated call, not moved, so the info() calls beside it see a valid
// pointer in whatever order the arguments are evaluated.
BackgroundClip::BackgroundClip(std::shared_ptr<SharedAudio> audio, uint32_t colour)
    : BackgroundClip(audio, colour, audio->info().width, audio->info().height) {}

BackgroundClip::BackgroundClip(std::shared_ptr<SharedAudio> audio, uint32_t colour, int width, int height)
    : audio_(std::move(audio)), vi_(audio_->info()) {
  vi_.pixel_type = CS_BGR32;
  vi_.width = width;
  vi_.height = height;
  frame_ = host::new_frame(vi_);
  // In little-endian memory 0xRRGGBB lies as blue, green, red, 0, the byte order of RGB32.
  const uint32_t word = colour & 0x00FFFFFFu;
  uint8_t* p = frame_->GetWritePtr();
  for (int y = 0; y < frame_->GetHeight(); ++y) {
    uint8_t* row = p + static_cast<ptrdiff_t>(y) * frame_->GetPitch();
    for (int x = 0; x < vi_.width; ++x) std::memcpy(row + 4 * x, &word, 4);
  }
}

PVideoFrame BackgroundClip::GetFrame(int, IScriptEnvironment*) { return frame_; }

bool BackgroundClip::GetParity(int n) { return audio_->parity(n); }

void BackgroundClip::GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) {
  audio_->read(buf, start, count, env);
}

}  // namespace compose
