/*
 * Serves video frames and audio from vectors, so filters can be run without a real source. The
 * constructor settles the frame list, and GetFrame relies on that list being non-empty. GetAudio
 * fills the whole requested range, padding with silence where the clip holds no data. The free
 * functions build the format description and painted frames that a test passes in.
 */
#include "tests/support/memory_clip.h"

#include <algorithm>
#include <cstring>

#include "base/audio_span.h"
#include "host/video_frame.h"

namespace test_support {

MemoryClip::MemoryClip(const VideoInfo& vi, std::vector<PVideoFrame> frames, std::vector<uint8_t> audio, bool parity)
    : vi_(vi), frames_(std::move(frames)), audio_(std::move(audio)), parity_(parity) {
  // Null handles are removed before the emptiness check, so a list of nulls also ends up as one
  // zeroed frame. Later frames move down: with a null at index 1, the frame from index 2 is served
  // as frame 1.
  frames_.erase(std::remove_if(frames_.begin(), frames_.end(), [](const PVideoFrame& f) { return !f; }), frames_.end());
  if (frames_.empty()) frames_.push_back(host::zeroed_frame(vi_));
}

PVideoFrame MemoryClip::GetFrame(int n, IScriptEnvironment*) {
  ++get_frame_calls;
  // The inner max keeps the upper bound at 0 for a clip without frames. With 10 frames of which 3
  // are stored, n = 12 clamps to 9 and returns frames_[0].
  n = std::clamp(n, 0, std::max(vi_.num_frames - 1, 0));
  return frames_[static_cast<size_t>(n) % frames_.size()];
}

bool MemoryClip::GetParity(int) { return parity_; }

void MemoryClip::GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment*) {
  // Counted before the argument check, so requests that write nothing are included.
  ++get_audio_calls;
  const int64_t frame_bytes = vi_.BytesPerAudioSample();
  if (buf == nullptr || count <= 0 || frame_bytes <= 0) return;
  auto* out = static_cast<uint8_t*>(buf);
  const uint8_t silence = vi_.sample_type == SAMPLE_INT8 ? 0x80 : 0;
  // What the clip really holds: its declared length, cut to the bytes it was given.
  const int64_t held = std::min(vi_.num_audio_samples, static_cast<int64_t>(audio_.size()) / frame_bytes);
  // For 100 held sample frames, a read of 150 from -10 becomes 10 silent, 100 copied and 40
  // silent.
  const base::PaddedRead read = base::padded_read(start, count, held);
  std::memset(out, silence, static_cast<size_t>(read.before * frame_bytes));
  out += read.before * frame_bytes;
  // With nothing inside, the source offset may lie outside audio_, so it must not be formed.
  if (read.inside > 0)
    std::memcpy(out, audio_.data() + read.first * frame_bytes, static_cast<size_t>(read.inside * frame_bytes));
  out += read.inside * frame_bytes;
  std::memset(out, silence, static_cast<size_t>(read.after * frame_bytes));
}

void MemoryClip::SetCacheHints(int, int) {}

const VideoInfo& MemoryClip::GetVideoInfo() { return vi_; }

VideoInfo rgb32_info(int width, int height, int fps_num, int fps_den, int num_frames, int audio_rate, int sample_type,
                     int nchannels, int64_t audio_samples) {
  VideoInfo vi;
  vi.width = width;
  vi.height = height;
  vi.fps_numerator = fps_num;
  vi.fps_denominator = fps_den;
  vi.num_frames = num_frames;
  vi.pixel_type = CS_BGR32;
  vi.audio_samples_per_second = audio_rate;
  vi.sample_type = sample_type;
  vi.nchannels = nchannels;
  vi.num_audio_samples = audio_samples;
  return vi;
}

// Multiplying the seed by the odd 101 gives 256 different shifts of a byte, so seeds that differ
// by a multiple of 256 paint the same frame.
PVideoFrame pattern_frame(const VideoInfo& vi, int seed) {
  PVideoFrame f = host::zeroed_frame(vi);
  uint8_t* p = f->GetWritePtr();
  for (int y = 0; y < f->GetHeight(); ++y) {
    uint8_t* row = p + static_cast<ptrdiff_t>(y) * f->GetPitch();
    // x counts bytes, not pixels, and stops at the row size; rows are stepped by the pitch, which
    // may be larger.
    for (int x = 0; x < f->GetRowSize(); ++x) {
      // Unsigned so large seeds wrap instead of overflowing.
      const unsigned v = static_cast<unsigned>(x) * 7u + static_cast<unsigned>(y) * 13u +
                         static_cast<unsigned>(seed) * 101u +
                         ((static_cast<unsigned>(x) ^ static_cast<unsigned>(y)) >> 2);
      // Keeps the low eight bits. For x = 5, y = 2, seed = 1 the sum is 35 + 26 + 101 + 1 = 163.
      row[x] = static_cast<uint8_t>(v);
    }
  }
  return f;
}

}  // namespace test_support
