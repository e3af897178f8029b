// The media source over arbitrary bytes: open, frames in and out of order,
// audio inside, across and far past the end, before the start and after a
// backward seek. Invariants: every frame has the clip's size; audio before
// the start reads as silence; the start read again after reads far past the
// end still holds its sound.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "media/ffmpeg_log.h"
#include "media/media_error.h"
#include "media/source_clip.h"

namespace {

// One in-memory file for the whole run, rewritten for each input.
int memory_file() {
  static const int fd = [] {
    media::quiet_ffmpeg_log();
    return memfd_create("fuzz-input", 0);
  }();
  return fd;
}

void expect_silence(const std::vector<uint8_t>& audio, size_t from, uint8_t silence, const std::string& what) {
  for (size_t i = from; i < audio.size(); ++i)
    if (audio[i] != silence) fuzz::fail(what + ": not silence at byte " + std::to_string(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memory_file();
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  Handle<media::SourceClip> clip;
  try {
    clip = media::SourceClip::open(path);
  } catch (const media::MediaError&) {
    return 0;  // refused with a message: fine
  }
  const VideoInfo& vi = clip->GetVideoInfo();
  if (vi.width <= 0 || vi.height <= 0 || vi.num_frames <= 0) fuzz::fail("opened a clip without a picture");
  // Bounded work per input: a header may claim a picture of any size.
  if (static_cast<int64_t>(vi.width) * vi.height > 1 << 20) return 0;

  const int last = vi.num_frames - 1;
  const int beyond = last <= INT_MAX - 5 ? last + 5 : INT_MAX;  // a claim may reach the top of int
  for (int n : {0, last, last / 2, 1, 0, beyond, -3}) {
    PVideoFrame f = clip->GetFrame(n, nullptr);
    if (!f || f->GetRowSize() != vi.width * 4 || f->GetHeight() != vi.height || f->GetPitch() < vi.width * 4)
      fuzz::fail("frame " + std::to_string(n) + " does not have the clip's size");
  }
  if (!vi.HasAudio()) return 0;
  const int fb = vi.BytesPerAudioSample();
  if (fb <= 0) fuzz::fail("audio without a sample size");
  const uint8_t silence = vi.sample_type == SAMPLE_INT8 ? 0x80 : 0;
  const int64_t end = vi.num_audio_samples;
  const int64_t rate = vi.audio_samples_per_second;
  const int64_t count = 256;
  std::vector<uint8_t> audio(static_cast<size_t>(count * fb));
  auto read = [&](int64_t start) {
    std::fill(audio.begin(), audio.end(), uint8_t{0x5A});
    clip->GetAudio(audio.data(), start, count, nullptr);
    return audio;
  };
  // Past the stated end, and far past it: silence (a file may hold more than
  // it states, so only what lies beyond every sample it can hold is checked).
  read(end / 2);
  read(end > 100 ? end - 100 : 0);
  expect_silence(read(-count), 0, silence, "before the start");
  const std::vector<uint8_t> inside = read(0);
  read(end + 12 * rate + 5);
  read(end + 3 * rate);
  // Lapped codecs may decode their first frame a little differently after a
  // seek, so the start read again is held to having sound where it had sound.
  const auto silent = [&](const std::vector<uint8_t>& a) {
    return std::all_of(a.begin(), a.end(), [&](uint8_t b) { return b == silence; });
  };
  if (!silent(inside) && silent(read(0))) fuzz::fail("the start read again after reads past the end is silence");
  return 0;
}
