// Any audio stream of a file, read with sample 0 at the first picture, as the
// source clip reads its own.
#include "media/audio_streams.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/source_clip.h"
#include "tests/media/ffmpeg_fixture.h"

namespace {

using fixture::TempDir;

// Pictures that start half a second after the audio: sample 0 of every
// stream is the audio half a second in, in each container's own time base.
// The tones sweep, so that no shift gives the same samples.
TEST(AudioStreams, SampleZeroIsTheFirstPictureInEveryStream) {
  TempDir dir;
  for (const char* name : {"late.mkv", "late.nut"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    fixture::ffmpeg("-itsoffset 0.5 -f lavfi -i testsrc=size=32x24:rate=25:duration=1 -f lavfi -i " +
                    fixture::quote("aevalsrc=0.5*sin(900*t*t):s=8000:d=2") + " -f lavfi -i " +
                    fixture::quote("aevalsrc=0.5*sin(400*t*t):s=8000:d=2") +
                    " -map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a pcm_s16le " +
                    fixture::quote(path));
    const std::vector<media::AudioStreamInfo> streams = media::list_audio_streams(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_GT(streams[0].origin, 0);

    // The first stream is the source clip's own audio: the same samples.
    Handle<media::SourceClip> clip = media::SourceClip::open(path);
    const VideoInfo& vi = clip->GetVideoInfo();
    ASSERT_EQ(vi.sample_type, SAMPLE_INT16);
    constexpr int kCount = 2000;
    std::vector<int16_t> own(static_cast<size_t>(kCount) * vi.nchannels), listed(own.size(), 1);
    clip->GetAudio(own.data(), 0, kCount, nullptr);
    media::open_audio_stream(path, streams[0])->read(listed.data(), 0, kCount);
    EXPECT_EQ(listed, own);
    // Not silence: sample 0 lies inside the stream.
    EXPECT_NE(own, std::vector<int16_t>(own.size(), 0));

    // The second stream starts where the first does, so its origin is the same time.
    EXPECT_EQ(streams[1].origin, streams[0].origin);
  }
}

// Which streams went through a lossy codec, as the conditioning must know:
// AAC, MP3 and Opus did; PCM and FLAC did not.
TEST(AudioStreams, SaysWhichStreamsAreLossy) {
  TempDir dir;
  const std::string path = dir.file("five.mkv");
  std::string inputs, maps;
  const char* const codecs[] = {"pcm_s16le", "flac", "aac", "libmp3lame", "libopus"};
  for (int i = 0; i < 5; ++i) {
    inputs += " -f lavfi -i " + fixture::quote("aevalsrc=0.5*sin(900*t):s=48000:d=0.5");
    maps += " -map " + std::to_string(i) + " -c:a:" + std::to_string(i) + " " + codecs[i];
  }
  fixture::ffmpeg(inputs + maps + " " + fixture::quote(path));
  const std::vector<media::AudioStreamInfo> streams = media::list_audio_streams(path);
  ASSERT_EQ(streams.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(streams[static_cast<size_t>(i)].lossy, i >= 2) << codecs[i];
}

}  // namespace
