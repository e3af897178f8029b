/*
 * Writes small in-memory clips through media::Writer and examines the result with ffprobe or by
 * opening it again with media::SourceClip. The shared path is write_all: it creates the writer,
 * hands over each frame together with the audio that belongs to it, and calls finish, without
 * which no output file appears. The tests cover exact round trips, the choice of codecs, numbered
 * and single pictures, cleanup after an abandoned or cancelled write, overwriting, and refusals
 * with their messages. Several also list the directory, to show that no stray files remain.
 */
#include "media/writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "tests/support/memory_clip.h"
#include "media/media_error.h"
#include "media/source_clip.h"
#include "tests/media/ffmpeg_fixture.h"

namespace {

using fixture::TempDir;

// A clip in memory: patterned frames and a distinct value in every sample.
PClip memory_clip(int width, int height, int frames, int sample_type, int fps_num = 25, int fps_den = 1) {
  const int rate = 8000, channels = 2;
  // Rounds down to whole sample frames: 6 frames at 25 fps give 1920, and 5 frames at 30000/1001
  // give 1334.
  const int64_t samples = int64_t{frames} * rate * fps_den / fps_num;
  VideoInfo vi = test_support::rgb32_info(width, height, fps_num, fps_den, frames, rate, sample_type, channels, samples);
  std::vector<PVideoFrame> pictures;
  for (int n = 0; n < frames; ++n) pictures.push_back(test_support::pattern_frame(vi, n + 1));
  std::vector<uint8_t> audio(static_cast<size_t>(samples * vi.BytesPerAudioSample()));
  // i * 7 alone would repeat every 256 bytes. The slower i / 251 term shifts each round, so byte
  // 256 is 1 where byte 0 is 0, and displaced audio does not match by accident.
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return PClip(new test_support::MemoryClip(vi, pictures, audio));
}

// Multiplies before dividing, so the rounding error never builds up. At 30000/1001 and 8000 Hz the
// frames start at 0, 266, 533 and 800, giving 266, 267 and 267 sample frames: each stretch begins
// where the last one ended.
int64_t first_sample(const VideoInfo& vi, int64_t n) {
  return n * vi.audio_samples_per_second * vi.fps_denominator / vi.fps_numerator;
}

// Both ends of the range are inclusive, and a negative last means the clip's final frame.
void write_all(const PClip& clip, const std::string& path, const media::WriterOptions& options, int first = 0,
               int last = -1) {
  VideoInfo vi = clip->GetVideoInfo();
  if (last < 0) last = vi.num_frames - 1;
  VideoInfo out = vi;
  // The writer is told the length of the range, while first goes to create separately, as the
  // number of the first frame.
  out.num_frames = last - first + 1;
  auto writer = media::Writer::create(path, out, first, options);
  for (int n = first; n <= last; ++n) {
    std::vector<uint8_t> audio;
    if (vi.HasAudio()) {
      // The end of this frame's audio is the start of the next one's, so consecutive frames leave
      // no gap and no overlap.
      const int64_t a = first_sample(vi, n), b = first_sample(vi, n + 1);
      audio.resize(static_cast<size_t>((b - a) * vi.BytesPerAudioSample()));
      clip->GetAudio(audio.data(), a, b - a, nullptr);
    }
    writer->write(clip->GetFrame(n, nullptr), std::move(audio));
  }
  writer->finish();
}

// Both frames use the clip's own line order, so rows are compared directly, each with its own
// pitch. The fourth byte of a pixel is ignored.
void expect_same_picture(const VideoFrame& a, const VideoFrame& b, const std::string& what) {
  ASSERT_EQ(a.GetRowSize(), b.GetRowSize());
  ASSERT_EQ(a.GetHeight(), b.GetHeight());
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetRowSize(); x += 4)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(a.GetReadPtr()[y * a.GetPitch() + x + c], b.GetReadPtr()[y * b.GetPitch() + x + c])
            << what << " row " << y << " byte " << x + c;
}

TEST(Writer, Ffv1KeepsEveryPictureAndSampleExactly) {
  TempDir dir;
  // An odd width and height are allowed here, because bgr0 has no chroma samples shared between
  // pixels.
  PClip clip = memory_clip(33, 17, 6, SAMPLE_INT16);
  const std::string path = dir.file("out.mkv");
  media::WriterOptions options;
  options.video_codec = "ffv1";
  write_all(clip, path, options);
  EXPECT_EQ(fixture::probe(path, "v:0", "codec_name"), "ffv1");
  // Staying in bgr0 avoids a colour conversion, which would make the exact comparison below fail.
  EXPECT_EQ(fixture::probe(path, "v:0", "pix_fmt"), "bgr0");
  EXPECT_EQ(fixture::probe(path, "a:0", "codec_name"), "pcm_s16le");

  Handle<media::SourceClip> back = media::SourceClip::open(path);
  const VideoInfo& vi = back->GetVideoInfo();
  ASSERT_EQ(vi.num_frames, 6);
  EXPECT_EQ(vi.width, 33);
  EXPECT_EQ(vi.height, 17);
  // Checked before the buffers are sized, since both clips are read with this one length.
  ASSERT_EQ(vi.num_audio_samples, clip->GetVideoInfo().num_audio_samples);
  for (int n = 0; n < 6; ++n)
    expect_same_picture(*back->GetFrame(n, nullptr), *clip->GetFrame(n, nullptr), "frame " + std::to_string(n));
  const size_t bytes = static_cast<size_t>(vi.num_audio_samples * vi.BytesPerAudioSample());
  std::vector<uint8_t> want(bytes), got(bytes);
  clip->GetAudio(want.data(), 0, vi.num_audio_samples, nullptr);
  back->GetAudio(got.data(), 0, vi.num_audio_samples, nullptr);
  EXPECT_TRUE(got == want);
}

TEST(Writer, AudioCodecFollowsContainerAndSampleType) {
  struct Case {
    const char* name;
    int sample_type;
    const char* codec;
  };
  // With no codec named, 8-bit samples stay 8-bit, wider ones become 16-bit PCM, and mp4 takes aac
  // whereas mov keeps PCM.
  for (Case c : {Case{"a.mkv", SAMPLE_INT8, "pcm_u8"}, Case{"b.mkv", SAMPLE_INT16, "pcm_s16le"},
                 Case{"c.mkv", SAMPLE_INT32, "pcm_s16le"}, Case{"d.nut", SAMPLE_FLOAT, "pcm_s16le"},
                 Case{"e.mp4", SAMPLE_INT16, "aac"}, Case{"f.mov", SAMPLE_INT16, "pcm_s16le"}}) {
    TempDir dir;
    const std::string path = dir.file(c.name);
    // At this frame rate the audio per frame is not constant, so uneven blocks of 266 and 267
    // sample frames pass through the encoders.
    write_all(memory_clip(32, 16, 5, c.sample_type, 30000, 1001), path, {});
    EXPECT_EQ(fixture::probe(path, "a:0", "codec_name"), c.codec) << c.name;
    EXPECT_EQ(fixture::probe(path, "v:0", "codec_name"), "h264") << c.name;
    EXPECT_EQ(fixture::probe(path, "v:0", "pix_fmt"), "yuv420p") << c.name;
    EXPECT_EQ(fixture::probe(path, "v:0", "nb_read_frames"), "5") << c.name;
    EXPECT_EQ(fixture::probe(path, "v:0", "r_frame_rate"), "30000/1001") << c.name;
    EXPECT_EQ(fixture::probe(path, "a:0", "sample_rate"), "8000") << c.name;
    EXPECT_EQ(fixture::probe(path, "a:0", "channels"), "2") << c.name;
  }
}

TEST(Writer, WideSamplesBecome16Bit) {
  TempDir dir;
  PClip clip = memory_clip(32, 16, 3, SAMPLE_INT32);
  const std::string path = dir.file("out.mkv");
  write_all(clip, path, {});
  Handle<media::SourceClip> back = media::SourceClip::open(path);
  ASSERT_EQ(back->GetVideoInfo().sample_type, SAMPLE_INT16);
  const int64_t n = back->GetVideoInfo().num_audio_samples;
  ASSERT_EQ(n, clip->GetVideoInfo().num_audio_samples);
  // Two values for each sample frame, one per channel.
  std::vector<int32_t> wide(static_cast<size_t>(n * 2));
  std::vector<int16_t> narrow(static_cast<size_t>(n * 2));
  clip->GetAudio(wide.data(), 0, n, nullptr);
  back->GetAudio(narrow.data(), 0, n, nullptr);
  // The top half is kept without rounding or dither: 0x12348000 must give 0x1234, not 0x1235.
  for (size_t i = 0; i < wide.size(); ++i) ASSERT_EQ(narrow[i], wide[i] >> 16) << i;
}

TEST(Writer, PngSequenceIsNumberedByFrameNumber) {
  TempDir dir;
  PClip clip = memory_clip(20, 10, 8, SAMPLE_INT16);
  // Writes frames 3 to 5 only; the names carry the clip's frame numbers rather than counting from
  // zero.
  write_all(clip, dir.file("frame_%03d.png"), {}, 3, 5);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"frame_003.png", "frame_004.png", "frame_005.png"}));
  Handle<media::SourceClip> back = media::SourceClip::open(dir.file("frame_004.png"));
  // A single picture opens as a clip of its own, so clip frame 4 is frame 0 there.
  expect_same_picture(*back->GetFrame(0, nullptr), *clip->GetFrame(4, nullptr), "frame 4");
  EXPECT_EQ(fixture::probe(dir.file("frame_004.png"), "v:0", "pix_fmt"), "rgb24");
}

TEST(Writer, OnePngTakesOneFrame) {
  TempDir dir;
  PClip clip = memory_clip(20, 10, 8, SAMPLE_INT16);
  // The default range covers all 8 frames, which a name without a number pattern cannot hold.
  EXPECT_THROW(write_all(clip, dir.file("one.png"), {}), media::MediaError);
  write_all(clip, dir.file("one.png"), {}, 6, 6);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"one.png"});
  Handle<media::SourceClip> back = media::SourceClip::open(dir.file("one.png"));
  expect_same_picture(*back->GetFrame(0, nullptr), *clip->GetFrame(6, nullptr), "frame 6");
}

// The one rule for a single-picture name, which the command checks too.
TEST(Writer, OnlyAPngNameWithoutAPatternIsLimitedToOnePicture) {
  // An empty string means there is no problem.
  EXPECT_EQ(media::picture_count_problem("one.png", 1), "");
  EXPECT_EQ(media::picture_count_problem("frame_%05d.png", 9), "");
  EXPECT_EQ(media::picture_count_problem("out.mkv", 9), "");
  EXPECT_EQ(media::picture_count_problem("one.png", 3),
            "'one.png' holds one picture but the clip has 3 frames; pick one with --frames N:N or name a sequence "
            "like frame_%05d.png");
}

TEST(Writer, NothingAppearsUntilFinishAndNothingStaysWithoutIt) {
  TempDir dir;
  PClip clip = memory_clip(32, 16, 4, SAMPLE_INT16);
  {
    // Destroyed at the end of this block without finish, which must discard what was written so
    // far.
    auto writer = media::Writer::create(dir.file("out.mkv"), clip->GetVideoInfo(), 0, {});
    writer->write(clip->GetFrame(0, nullptr), {});
    writer->write(clip->GetFrame(1, nullptr), {});
    EXPECT_FALSE(fixture::exists(dir.file("out.mkv")));
  }
  EXPECT_TRUE(dir.entries().empty());

  std::atomic<bool> cancel{false};
  media::WriterOptions options;
  // The writer is given a pointer, so it sees a change made after create. The flag has to outlive
  // the writer, and it is declared first.
  options.cancel = &cancel;
  auto writer = media::Writer::create(dir.file("out.mkv"), clip->GetVideoInfo(), 0, options);
  writer->write(clip->GetFrame(0, nullptr), {});
  cancel = true;
  EXPECT_THROW(writer->finish(), media::MediaError);
  // The writer is destroyed before the directory is listed, so its cleanup has already run.
  writer.reset();
  EXPECT_TRUE(dir.entries().empty());
}

TEST(Writer, ReplacesAFileOnlyWhenAskedTo) {
  TempDir dir;
  const std::string path = dir.file("out.mkv");
  { std::ofstream(path) << "keep me"; }
  PClip clip = memory_clip(32, 16, 2, SAMPLE_INT16);
  try {
    write_all(clip, path, {});
    ADD_FAILURE() << "replaced an existing file";
  } catch (const media::MediaError& e) {
    // The refusal has to name the option that permits replacing the file.
    EXPECT_NE(std::string(e.what()).find("-y"), std::string::npos) << e.what();
  }
  // The refused write leaves neither a changed file nor a partial one beside it.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.mkv"});
  std::string text;
  std::getline(std::ifstream(path), text);
  EXPECT_EQ(text, "keep me");
  media::WriterOptions overwrite;
  overwrite.overwrite = true;
  write_all(clip, path, overwrite);
  EXPECT_EQ(fixture::probe(path, "v:0", "nb_read_frames"), "2");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.mkv"});
}

TEST(Writer, RefusesWhatCannotBeWritten) {
  TempDir dir;
  PClip clip = memory_clip(33, 17, 2, SAMPLE_INT16);
  struct Case {
    std::string path, codec, message;
  };
  // The first case names ffv1, which accepts the 33x17 picture, so the absent folder is the only
  // thing wrong. An empty codec leaves the choice to the writer.
  for (const Case& c : {Case{dir.file("no/such/folder/out.mkv"), "ffv1", "check that its folder exists"},
                        Case{dir.file("odd.mp4"), "", "needs an even picture size"},
                        Case{dir.file("out.mkv"), "nonesuch", "no video encoder named 'nonesuch'"},
                        Case{dir.file("out.unknownext"), "", "cannot tell the kind of file"},
                        Case{dir.file("bad_%s.png"), "", "not a picture name pattern"}}) {
    media::WriterOptions options;
    options.video_codec = c.codec;
    try {
      write_all(clip, c.path, options);
      ADD_FAILURE() << c.path << " was written";
    } catch (const media::MediaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // One check after the loop covers every case: no refusal may leave a file behind.
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
