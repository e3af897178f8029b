// Opening a file for one stream: the others are not probed where the
// container lists its streams up front, and the wanted stream comes out as a
// full open gives it. A file opened before is not probed again: every later
// open takes what the first full one learnt, until the file changes.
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
    // The streams' order as ffmpeg wrote them: the picture first.
    const int video = 0, audio = 1;
    const media::InputFormat one = media::open_input(path, audio);
    const media::InputFormat full = media::open_input(path);
    ASSERT_EQ(av_find_best_stream(full.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0), audio);
    ASSERT_EQ(av_find_best_stream(full.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0), video);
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

    // Opened again for one stream: the other's parameters are the full open's.
    const media::InputFormat again = media::open_input(path, audio);
    const AVStream* w = again->streams[video];
    EXPECT_EQ(w->codecpar->format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(w->codecpar->video_delay, full->streams[video]->codecpar->video_delay);
    EXPECT_EQ(w->start_time, full->streams[video]->start_time);
    EXPECT_EQ(w->r_frame_rate.num * full->streams[video]->r_frame_rate.den,
              full->streams[video]->r_frame_rate.num * w->r_frame_rate.den);
    EXPECT_EQ(again->streams[audio]->start_time, b->start_time);
    EXPECT_EQ(again->streams[audio]->discard, AVDISCARD_DEFAULT);
  }
}

TEST(OpenInput, AChangedFileIsProbedAfresh) {
  TempDir dir;
  const std::string path = dir.file("clip.mkv");
  auto make = [&](const char* size) {
    fixture::ffmpeg("-y -f lavfi -i testsrc=size=" + std::string(size) +
                    ":rate=25:duration=1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p " + fixture::quote(path));
  };
  make("64x48");
  EXPECT_EQ(media::open_input(path)->streams[0]->codecpar->width, 64);
  make("32x24");
  const media::InputFormat second = media::open_input(path);
  EXPECT_EQ(second->streams[0]->codecpar->width, 32);
  EXPECT_EQ(second->streams[0]->codecpar->format, AV_PIX_FMT_YUV420P);
}

}  // namespace
