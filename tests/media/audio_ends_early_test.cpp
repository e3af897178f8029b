// Audio that ends long before the video (ordinary camera and editor output):
// every read past the end is silence, and reads before it still find the
// samples, whatever order they come in.
#include <gtest/gtest.h>

#include <cstring>

#include "media/source_clip.h"
#include "tests/media/ffmpeg_fixture.h"

namespace {

using fixture::quote;
using fixture::TempDir;

constexpr int kRate = 8000;

struct Codec {
  const char* codec;
  const char* raw;  // ffmpeg's raw format of the same samples
};

class AudioEndsEarly : public ::testing::TestWithParam<Codec> {};

// 12 s of video, 2 s of audio: the audio ends 10 s before the video.
TEST_P(AudioEndsEarly, ReadsInsideAtAndPastTheEndAndAfterABackwardSeek) {
  const Codec& c = GetParam();
  TempDir dir;
  const std::string path = dir.file("short_audio.mkv");
  fixture::ffmpeg("-f lavfi -i testsrc=size=16x16:rate=10 -f lavfi -i " +
                  quote("aevalsrc=0.8*sin(440*2*PI*t)|0.5*sin(300*2*PI*t)+0.25:s=" + std::to_string(kRate) + ":d=2") +
                  " -frames:v 120 -c:v ffv1 -c:a " + c.codec + " " + quote(path));
  const std::vector<uint8_t> all = fixture::decode_audio(path, c.raw);
  Handle<media::SourceClip> clip = media::SourceClip::open(path);
  const VideoInfo& vi = clip->GetVideoInfo();
  ASSERT_EQ(vi.num_frames, 120);
  const int fb = vi.BytesPerAudioSample();
  const int64_t total = static_cast<int64_t>(all.size()) / fb;
  ASSERT_EQ(total, 2 * kRate);
  const uint8_t silence = vi.sample_type == SAMPLE_INT8 ? 0x80 : 0;

  auto check = [&](int64_t start, int64_t count, const std::string& what) {
    std::vector<uint8_t> got(static_cast<size_t>(count * fb), 0x55);
    clip->GetAudio(got.data(), start, count, nullptr);
    for (int64_t i = 0; i < count; ++i) {
      const int64_t s = start + i;
      for (int b = 0; b < fb; ++b) {
        const uint8_t want = s >= 0 && s < total ? all[static_cast<size_t>(s * fb + b)] : silence;
        ASSERT_EQ(got[static_cast<size_t>(i * fb + b)], want) << what << ": read at " << start << ", sample " << s;
      }
    }
  };

  // The filter's way: two frames of audio ending with each frame, frame after frame to the end.
  const int64_t spf = kRate / 10;
  for (int64_t n = 1; n < 120; ++n) check((n - 1) * spf, 2 * spf, "sequential");
  const int64_t second = kRate;
  const std::vector<std::pair<int64_t, const char*>> reads = {
      {second / 2, "inside"},
      {total - 100, "across the end"},
      {total, "at the end"},
      {total + 3 * second, "3 s past"},
      {total + 9 * second, "9 s past"},
      {second, "backward seek from past the end"},
      {total + 5 * second, "forward again"},
      {total + 4 * second + 10, "a little back, still past"},
      {0, "back to the start"},
  };
  for (const auto& [start, what] : reads) check(start, 2 * spf, what);
  // A read longer than everything the cache keeps, from before the end to far past it.
  check(second, 11 * second, "long read");
  check(total - 50, 2 * spf, "after the long read");
}

INSTANTIATE_TEST_SUITE_P(Codecs, AudioEndsEarly,
                         ::testing::Values(Codec{"pcm_s16le", "s16le"}, Codec{"pcm_u8", "u8"},
                                           Codec{"pcm_f32le", "f32le"}),
                         [](const auto& info) { return std::string(info.param.raw); });

}  // namespace
