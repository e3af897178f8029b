// Audio that ends long before the video (ordinary camera and editor output):
// every read past the end is silence, and reads before it still find the
// samples, whatever order they come in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "media/media_error.h"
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

// A read far past the end of a file whose seek lands on nothing (an mp4
// seeks to no packet there) must not leave the reader unable to go back.
TEST(AudioEndsEarly, ReadsBackAfterASeekPastTheEndFoundNothing) {
  // AAC's priming packets lie before the stream's start in mp4 and mov: going
  // back to the start must decode them again, not start after them.
  for (auto [name, codec] : {std::pair{"clip.mp4", "aac"}, std::pair{"clip.mov", "aac"},
                             std::pair{"clip.mkv", "pcm_s16le"}, std::pair{"clip.avi", "pcm_u8"}}) {
    TempDir dir;
    const std::string path = dir.file(name);
    fixture::ffmpeg("-f lavfi -i testsrc=size=16x16:rate=10 -f lavfi -i sine=r=8000:d=0.3 -frames:v 3 -c:v libx264 "
                    "-c:a " +
                    std::string(codec) + " " + quote(path));
    Handle<media::SourceClip> clip = media::SourceClip::open(path);
    const VideoInfo& vi = clip->GetVideoInfo();
    ASSERT_TRUE(vi.HasAudio()) << name;
    const int fb = vi.BytesPerAudioSample();
    const int64_t end = vi.num_audio_samples, rate = vi.audio_samples_per_second;
    std::vector<uint8_t> first(static_cast<size_t>(256 * fb)), got(first.size());
    clip->GetAudio(first.data(), 0, 256, nullptr);
    ASSERT_NE(std::count(first.begin(), first.end(), 0), static_cast<ptrdiff_t>(first.size())) << name;
    for (int64_t start : {end + 12 * rate + 5, end + 3 * rate, int64_t{0}}) clip->GetAudio(got.data(), start, 256, nullptr);
    EXPECT_TRUE(got == first) << name << ": the start read again after reads past the end";
    // A seek whose landing point is the stream's start, then the start.
    for (int64_t start : {int64_t{3 * rate}, int64_t{0}}) clip->GetAudio(got.data(), start, 256, nullptr);
    EXPECT_TRUE(got == first) << name << ": the start read again after a seek that landed on it";
  }
}

// The media files of the fuzz corpus (damaged ones among them): after reads
// far past the end, the start read again still has its sound.
TEST(AudioEndsEarly, FuzzCorpusReadsBackAtTheStart) {
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QV_SOURCE_DIR "/tests/fuzz/media_source_fuzz")) {
    const std::string path = entry.path().string();
    Handle<media::SourceClip> clip;
    try {
      clip = media::SourceClip::open(path);
    } catch (const media::MediaError&) {
      continue;
    }
    const VideoInfo& vi = clip->GetVideoInfo();
    if (!vi.HasAudio()) continue;
    const int fb = vi.BytesPerAudioSample();
    const uint8_t silence = vi.sample_type == SAMPLE_INT8 ? 0x80 : 0;
    const int64_t end = vi.num_audio_samples, rate = vi.audio_samples_per_second;
    std::vector<uint8_t> first(static_cast<size_t>(256 * fb)), got(first.size());
    for (int64_t start : {end / 2, end > 100 ? end - 100 : 0, int64_t{-256}, int64_t{0}})
      clip->GetAudio(first.data(), start, 256, nullptr);
    if (std::count(first.begin(), first.end(), silence) == static_cast<ptrdiff_t>(first.size())) continue;
    for (int64_t start : {end + 12 * rate + 5, end + 3 * rate, int64_t{0}}) clip->GetAudio(got.data(), start, 256, nullptr);
    EXPECT_NE(std::count(got.begin(), got.end(), silence), static_cast<ptrdiff_t>(got.size())) << path;
    ++checked;
  }
  EXPECT_GE(checked, 3);
}

}  // namespace
