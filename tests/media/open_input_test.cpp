// Opening a file for one stream: the others are not probed where the
// container lists its streams up front, and the wanted stream comes out as a
// full open gives it.
#include <gtest/gtest.h>

#include "media/ffmpeg_helpers.h"
#include "tests/media/ffmpeg_fixture.h"

namespace {

using fixture::TempDir;

TEST(OpenInput, OneStreamOpensAsAFullOpenGivesIt) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* audio;
    bool streams_up_front;  // false: streams turn up only while reading
  };
  for (const Case c : {Case{"clip.mkv", "-c:a pcm_s16le", true}, Case{"clip.mp4", "-c:a aac", true},
                       Case{"clip.ts", "-c:a mp2", false}}) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    fixture::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25:duration=1 -f lavfi -i "
                    "sine=frequency=440:sample_rate=8000:duration=1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p " +
                    std::string(c.audio) + " -ac 2 " + fixture::quote(path));
    const media::InputFormat full = media::open_input(path);
    const int audio = av_find_best_stream(full.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const int video = av_find_best_stream(full.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    ASSERT_GE(audio, 0);
    ASSERT_GE(video, 0);

    const media::InputFormat one = media::open_input(path, audio);
    ASSERT_EQ(one->nb_streams, full->nb_streams);
    const AVStream* a = one->streams[audio];
    const AVStream* b = full->streams[audio];
    EXPECT_EQ(a->codecpar->codec_id, b->codecpar->codec_id);
    EXPECT_EQ(a->codecpar->format, b->codecpar->format);
    EXPECT_EQ(a->codecpar->sample_rate, b->codecpar->sample_rate);
    EXPECT_EQ(a->codecpar->ch_layout.nb_channels, b->codecpar->ch_layout.nb_channels);
    EXPECT_EQ(a->codecpar->frame_size, b->codecpar->frame_size);
    EXPECT_EQ(a->codecpar->initial_padding, b->codecpar->initial_padding);
    EXPECT_EQ(a->time_base.num, b->time_base.num);
    EXPECT_EQ(a->time_base.den, b->time_base.den);
    EXPECT_EQ(a->start_time, b->start_time);
    EXPECT_EQ(a->duration, b->duration);
    EXPECT_EQ(a->discard, AVDISCARD_DEFAULT);

    // Left out of the probe (no picture decoded: its pixel format stays
    // unknown), or probed as ever where streams turn up while reading.
    const AVStream* v = one->streams[video];
    if (c.streams_up_front) {
      EXPECT_EQ(v->discard, AVDISCARD_ALL);
      EXPECT_EQ(v->codecpar->format, AV_PIX_FMT_NONE);
    } else {
      EXPECT_EQ(v->codecpar->format, full->streams[video]->codecpar->format);
    }
    EXPECT_EQ(full->streams[video]->codecpar->format, AV_PIX_FMT_YUV420P);
  }
}

}  // namespace
