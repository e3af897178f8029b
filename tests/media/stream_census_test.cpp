// Counting a stream's audio by decoding it all, for containers whose packets
// do not tell their length.
#include "media/stream_census.h"

#include <gtest/gtest.h>

#include "tests/media/ffmpeg_fixture.h"

namespace {

using fixture::TempDir;

TEST(StreamCensus, DecodingCountsEverySampleFrameToTheEnd) {
  TempDir dir;
  // PCM: every sample frame decodes, so the count is exact; one odd length,
  // so a last short packet is counted too.
  const std::string path = dir.file("tone.wav");
  fixture::ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=8000 -af atrim=end_sample=12345 -c:a pcm_s16le " +
                  fixture::quote(path));
  EXPECT_EQ(media::count_audio_by_decoding(path, 0), 12345);
}

TEST(StreamCensus, DecodingALossyStreamCountsWhatFfmpegDecodes) {
  TempDir dir;
  const std::string path = dir.file("tone.mka");
  fixture::ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=8000 -af atrim=end_sample=8000 -c:a libvorbis " +
                  fixture::quote(path));
  // Mono 16-bit: two bytes a sample frame, as ffmpeg decodes the stream.
  const auto reference = static_cast<int64_t>(fixture::decode_audio(path, "s16le").size() / 2);
  EXPECT_EQ(media::count_audio_by_decoding(path, 0), reference);
}

}  // namespace
