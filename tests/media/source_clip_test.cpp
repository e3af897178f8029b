#include "media/source_clip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "media/media_error.h"
#include "tests/media/ffmpeg_fixture.h"

namespace {

using fixture::TempDir;

// Compares the clip's bottom-up RGB32 frame with a top-down bgr0 picture,
// three bytes a pixel: the fourth byte is not part of the picture.
void expect_picture(const VideoFrame& frame, const uint8_t* top_down, int width, int height, const std::string& what) {
  // A failed ASSERT returns from this helper only, so the calling test carries on with its next
  // frame.
  ASSERT_EQ(frame.GetRowSize(), width * 4);
  ASSERT_EQ(frame.GetHeight(), height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* got = frame.GetReadPtr() + static_cast<ptrdiff_t>(height - 1 - y) * frame.GetPitch();
    const uint8_t* want = top_down + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(got[x * 4 + c], want[x * 4 + c]) << what << ": picture line " << y << " pixel " << x << " byte " << c;
  }
}

// Gives the picture bytes themselves, in memory order, not a hash. Row padding and each pixel's
// fourth byte are left out, so two frames compare equal even if those differ.
std::string checksum(const VideoFrame& f) {
  std::string bytes;
  for (int y = 0; y < f.GetHeight(); ++y)
    for (int x = 0; x < f.GetRowSize(); x += 4)
      bytes.append(reinterpret_cast<const char*>(f.GetReadPtr() + static_cast<ptrdiff_t>(y) * f.GetPitch() + x), 3);
  return bytes;
}

// The raw format must match what the host receives, not what the file stores: pcm_f64le is
// compared as f32le because doubles arrive as floats.
struct AudioCase {
  const char* codec;
  const char* extra;
  const char* container;
  int sample_type;
  const char* raw;  // ffmpeg's raw format holding the same samples
};

class SourceAudio : public ::testing::TestWithParam<AudioCase> {};

// Each sample type arrives as the host type, planar layouts interleaved and
// doubles as floats, sample for sample what ffmpeg itself decodes.
TEST_P(SourceAudio, DeliversNativeSamplesInterleaved) {
  const AudioCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.file(std::string("clip.") + c.container);
  fixture::make_clip(path, 10, "32x24", "25", c.codec, c.extra);
  const std::vector<uint8_t> want = fixture::decode_audio(path, c.raw);
  ASSERT_FALSE(want.empty());

  Handle<media::SourceClip> clip = media::SourceClip::open(path);
  const VideoInfo& vi = clip->GetVideoInfo();
  EXPECT_EQ(vi.width, 32);
  EXPECT_EQ(vi.height, 24);
  EXPECT_EQ(vi.fps_numerator, 25);
  EXPECT_EQ(vi.fps_denominator, 1);
  EXPECT_EQ(vi.num_frames, 10);
  EXPECT_TRUE(vi.IsRGB32());
  EXPECT_EQ(vi.audio_samples_per_second, 8000);
  EXPECT_EQ(vi.nchannels, 2);
  EXPECT_EQ(vi.sample_type, c.sample_type);
  // BytesPerAudioSample covers all channels, so this counts sample frames: 16-bit stereo takes 4
  // bytes for each one.
  const int64_t frames = static_cast<int64_t>(want.size()) / vi.BytesPerAudioSample();
  EXPECT_EQ(vi.num_audio_samples, frames);

  std::vector<uint8_t> got(want.size());
  // The count is in sample frames while the buffer is sized in bytes; both describe the whole
  // stream.
  clip->GetAudio(got.data(), 0, frames, nullptr);
  EXPECT_TRUE(got == want) << "first difference at byte "
                           << std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
}

// The two wavpack rows differ only in the sample format handed to the encoder, which selects float
// or 32-bit integer samples.
INSTANTIATE_TEST_SUITE_P(SampleTypes, SourceAudio,
                         ::testing::Values(AudioCase{"pcm_u8", "", "mkv", SAMPLE_INT8, "u8"},
                                           AudioCase{"pcm_s16le", "", "mkv", SAMPLE_INT16, "s16le"},
                                           AudioCase{"pcm_s32le", "", "mkv", SAMPLE_INT32, "s32le"},
                                           AudioCase{"pcm_f32le", "", "mkv", SAMPLE_FLOAT, "f32le"},
                                           AudioCase{"pcm_f64le", "", "nut", SAMPLE_FLOAT, "f32le"},
                                           AudioCase{"pcm_s16le_planar", "", "nut", SAMPLE_INT16, "s16le"},
                                           AudioCase{"wavpack", "-sample_fmt fltp", "mkv", SAMPLE_FLOAT, "f32le"},
                                           AudioCase{"wavpack", "-sample_fmt s32p", "mkv", SAMPLE_INT32, "s32le"}),
                         [](const auto& info) {
                           // Test names must be unique and hold only letters, digits and
                           // underscores. The extra arguments are included because the wavpack
                           // rows would otherwise share one name; their spaces and dashes are then
                           // replaced.
                           std::string name =
                               std::string(info.param.codec) + "_" + info.param.container + info.param.extra;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Random reads equal the same stretch of a whole read; what lies outside the
// stream is silence (0x80 for unsigned 8-bit).
TEST(SourceClip, AudioReadsAnywhereAndSilenceOutside) {
  for (const char* codec : {"pcm_s16le", "pcm_u8"}) {
    TempDir dir;
    const std::string path = dir.file("clip.mkv");
    fixture::make_clip(path, 100, "16x16", "25", codec);  // 4 s at 8000 Hz
    const std::vector<uint8_t> all = fixture::decode_audio(path, std::strcmp(codec, "pcm_u8") ? "s16le" : "u8");
    Handle<media::SourceClip> clip = media::SourceClip::open(path);
    const VideoInfo& vi = clip->GetVideoInfo();
    const int fb = vi.BytesPerAudioSample();
    const int64_t total = static_cast<int64_t>(all.size()) / fb;
    // Unsigned 8-bit audio has its midpoint at 128, so zero bytes would not be silence there.
    const uint8_t silence = vi.sample_type == SAMPLE_INT8 ? 0x80 : 0;
    // Forward, overlapping back, far ahead, far back, across both ends.
    for (int64_t start : {int64_t{0}, int64_t{320}, int64_t{160}, int64_t{30000}, int64_t{1000}, int64_t{-100},
                          total - 50, int64_t{5}}) {
      const int64_t count = 400;
      // The 0x55 fill differs from both silence values, so a byte that GetAudio leaves unwritten
      // shows up as a mismatch in the silent stretches.
      std::vector<uint8_t> got(static_cast<size_t>(count * fb), 0x55);
      clip->GetAudio(got.data(), start, count, nullptr);
      for (int64_t i = 0; i < count; ++i) {
        const int64_t s = start + i;
        for (int b = 0; b < fb; ++b) {
          // The range check comes first, so all is never indexed outside the stream. A read at
          // -100 expects 100 silent sample frames and then 300 real ones; one at total - 50
          // expects 50 real and 350 silent.
          const uint8_t want = s >= 0 && s < total ? all[static_cast<size_t>(s * fb + b)] : silence;
          ASSERT_EQ(got[static_cast<size_t>(i * fb + b)], want) << codec << " read at " << start << ", sample " << s;
        }
      }
    }
  }
}

// After a long sequential read has let the cache drop the start, a read
// there again finds the samples (a seek), not silence.
TEST(SourceClip, AudioBehindTheCacheIsReadAgain) {
  TempDir dir;
  const std::string path = dir.file("long.mkv");
  fixture::make_clip(path, 300, "16x16", "25", "pcm_s16le");  // 12 s at 8000 Hz
  const std::vector<uint8_t> all = fixture::decode_audio(path, "s16le");
  Handle<media::SourceClip> clip = media::SourceClip::open(path);
  const int fb = clip->GetVideoInfo().BytesPerAudioSample();
  std::vector<uint8_t> got(static_cast<size_t>(640 * fb));
  // Each read overlaps the one before by half. The last starts at 87680 and ends at 88320, inside
  // the 96000 sample frames of the file, so no silence is involved.
  for (int64_t start = 0; start < 88000; start += 320) clip->GetAudio(got.data(), start, 640, nullptr);
  // Back to the very start, forward to the middle, then back again, so the position is lost more
  // than once.
  for (int64_t start : {int64_t{0}, int64_t{40000}, int64_t{100}}) {
    clip->GetAudio(got.data(), start, 640, nullptr);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + start * fb)) << "read at " << start;
  }
}

// Frames come out as RGB32 with the bottom line first, whatever the order of
// the requests: sequential, repeated, backward, far ahead.
TEST(SourceClip, FramesMatchFfmpegInAnyOrder) {
  TempDir dir;
  const std::string path = dir.file("clip.mkv");
  fixture::make_clip(path, 70, "24x16", "25", "pcm_s16le");
  const std::vector<uint8_t> all = fixture::decode_bgr0(path);
  const size_t frame_bytes = 24 * 16 * 4;
  // Settles that the reference holds exactly 70 packed pictures before frame offsets are computed
  // from it.
  ASSERT_EQ(all.size(), 70 * frame_bytes);
  Handle<media::SourceClip> clip = media::SourceClip::open(path);
  EXPECT_EQ(clip->GetVideoInfo().num_frames, 70);  // mkv gives no count: the counting pass does
  // Includes a repeated frame, a step back from 10 to 5, a jump to the last frame, a return to 0,
  // and the last frame asked for twice.
  for (int n : {0, 1, 2, 2, 3, 10, 5, 69, 0, 60, 61, 20, 68, 69, 69}) {
    PVideoFrame f = clip->GetFrame(n, nullptr);
    expect_picture(*f, all.data() + n * frame_bytes, 24, 16, "frame " + std::to_string(n));
  }
  // Even after the last frame was delivered the count stays -1: no early end was met. A truncated
  // file gives a real number instead.
  EXPECT_EQ(clip->decoded_frame_count(), -1);
}

// A long-GOP source with B-frames: a frame reached by a seek is the frame a
// sequential pass delivers.
TEST(SourceClip, SeekingInLongGopVideoLandsOnTheRightFrame) {
  TempDir dir;
  const std::string path = dir.file("clip.mp4");
  // Key frames are at most 30 frames apart, and B-frames make decoding order differ from display
  // order, so a seek has to decode forward and pick the right picture.
  fixture::ffmpeg(
      "-f lavfi -i testsrc=size=64x48:rate=30000/1001 -frames:v 120 -c:v libx264 -g 30 -bf 2 "
      "-pix_fmt yuv420p " +
      fixture::quote(path));
  std::map<int, std::string> sequential;
  {
    // This clip is released before the second one opens, so the seeks below start on a fresh clip
    // whose first request is already frame 100.
    Handle<media::SourceClip> clip = media::SourceClip::open(path);
    EXPECT_EQ(clip->GetVideoInfo().num_frames, 120);
    EXPECT_EQ(clip->GetVideoInfo().fps_numerator, 30000);
    EXPECT_EQ(clip->GetVideoInfo().fps_denominator, 1001);
    EXPECT_FALSE(clip->GetVideoInfo().HasAudio());
    for (int n = 0; n < 120; ++n) sequential[n] = checksum(*clip->GetFrame(n, nullptr));
  }
  Handle<media::SourceClip> clip = media::SourceClip::open(path);
  // 31 and 29 lie on either side of a multiple of the key frame interval, 119 is the last frame,
  // and 75 then 74 steps back by one.
  for (int n : {100, 31, 29, 119, 0, 75, 74, 90, 45})
    EXPECT_EQ(checksum(*clip->GetFrame(n, nullptr)), sequential[n]) << "frame " << n;
}

TEST(SourceClip, ParityIsTrueOnlyForTopFieldFirst) {
  TempDir dir;
  // Progressive video answers false, just like bottom field first, so a false result does not
  // prove that the video is interlaced.
  for (auto [order, want] : {std::pair{"tt", true}, std::pair{"bb", false}, std::pair{"progressive", false}}) {
    const std::string path = dir.file(std::string(order) + ".mkv");
    fixture::ffmpeg("-f lavfi -i testsrc=size=32x24:rate=25 -frames:v 3 -c:v ffv1 -field_order " + std::string(order) +
                    " " + fixture::quote(path));
    EXPECT_EQ(media::SourceClip::open(path)->GetParity(0), want) << order;
  }
}

TEST(SourceClip, RefusesWhatIsNotVideoWithAClearMessage) {
  TempDir dir;
  const std::string text = dir.file("notes.txt");
  fixture::run("echo 'not a video' > " + fixture::quote(text));
  const std::string wav = dir.file("tone.wav");
  fixture::ffmpeg("-f lavfi -i sine=sample_rate=8000 -t 0.2 " + fixture::quote(wav));
  struct Case {
    std::string path, message;
  };
  // The three inputs fail at different stages: no file, a file with no recognisable format, and
  // valid media that holds audio only.
  for (const Case& c : {Case{dir.file("missing.mkv"), "No such file or directory; check the path"},
                        Case{text, "it is not a media file FFmpeg can read"}, Case{wav, "has no video stream"}}) {
    try {
      media::SourceClip::open(c.path);
      // Reached only if open returned without throwing.
      ADD_FAILURE() << c.path << " opened";
    } catch (const media::MediaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
  }
}

// A file cut short: the container claims more frames than decode. Reading
// every frame works, the clip tells where the pictures really end, and the
// frames past it repeat the last one.
TEST(SourceClip, TruncatedFileReportsWhereItEnds) {
  TempDir dir;
  const std::string path = dir.file("cut.mp4");
  // The faststart flag puts the index ahead of the media data. Cutting the tail then leaves the
  // index whole, so the file still opens and still claims 60 frames.
  fixture::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 60 -c:v libx264 -g 5 -movflags +faststart " +
                  fixture::quote(path));
  // stoll stops at the newline that stat prints after the number.
  const off_t size = static_cast<off_t>(std::stoll([&] {
    std::string out;
    fixture::run("stat -c %s " + fixture::quote(path), &out);
    return out;
  }()));
  ASSERT_EQ(truncate(path.c_str(), size * 6 / 10), 0);
  Handle<media::SourceClip> clip = media::SourceClip::open(path);
  ASSERT_EQ(clip->GetVideoInfo().num_frames, 60);
  // Reading through to the end comes first, because the early end is only discovered by decoding
  // up to it.
  for (int n = 0; n < 60; ++n) ASSERT_TRUE(clip->GetFrame(n, nullptr));
  const int decoded = clip->decoded_frame_count();
  EXPECT_GT(decoded, 10);
  EXPECT_LT(decoded, 60);
  // The count is one past the last real index: if 35 frames decode, frame 34 is the last real one
  // and frame 59 repeats it.
  EXPECT_EQ(checksum(*clip->GetFrame(59, nullptr)), checksum(*clip->GetFrame(decoded - 1, nullptr)));
}

}  // namespace

namespace {

// Two MPEG-TS recordings joined with cat, as cameras and recorders split one:
// the second starts again at the first one's times (or, with an offset, leaps
// far ahead). The clip runs on across the join as one recording: every
// frame, in any order of requests, is the one ffmpeg decodes there, and the
// audio runs on too.
TEST(SourceClip, JoinedTransportStreamsRunOnAcrossTheJoin) {
  for (const char* second_offset : {"", "-output_ts_offset 100 "}) {
    TempDir dir;
    const std::string a = dir.file("a.ts"), b = dir.file("b.ts"), joined = dir.file("joined.ts");
    fixture::ffmpeg("-f lavfi -i testsrc=size=32x24:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 -t 1 "
                    "-c:v mpeg2video -g 12 -c:a mp2 " + fixture::quote(a));
    fixture::ffmpeg("-f lavfi -i smptebars=size=32x24:rate=25 -f lavfi -i sine=frequency=900:sample_rate=48000 -t 1 "
                    "-c:v mpeg2video -g 12 -c:a mp2 " + std::string(second_offset) + fixture::quote(b));
    ASSERT_EQ(fixture::run("cat " + fixture::quote(a) + " " + fixture::quote(b) + " > " + fixture::quote(joined)), 0);
    // Each frame as the segment alone gives it.
    std::vector<std::string> want;
    for (const std::string& part : {a, b}) {
      Handle<media::SourceClip> alone = media::SourceClip::open(part);
      ASSERT_EQ(alone->GetVideoInfo().num_frames, 25);
      for (int n = 0; n < 25; ++n) want.push_back(checksum(*alone->GetFrame(n, nullptr)));
    }
    Handle<media::SourceClip> clip = media::SourceClip::open(joined);
    const VideoInfo& vi = clip->GetVideoInfo();
    EXPECT_EQ(vi.num_frames, 50) << second_offset;
    EXPECT_EQ(vi.fps_numerator, 25);
    EXPECT_EQ(vi.fps_denominator, 1);
    EXPECT_FALSE(clip->timeline().variable()) << second_offset;
    for (int n : {0, 1, 24, 25, 26, 49, 30, 3, 40, 27, 12, 48})
      EXPECT_TRUE(checksum(*clip->GetFrame(n, nullptr)) == want[static_cast<size_t>(n)])
          << second_offset << "frame " << n;
    // Two seconds of audio, the second tone in the second one, read in any order.
    EXPECT_NEAR(static_cast<double>(vi.num_audio_samples), 96000.0, 2400.0) << second_offset;
    auto crossings = [&](int64_t start) {
      std::vector<int16_t> s(4800);
      clip->GetAudio(s.data(), start, 4800, nullptr);
      int n = 0;
      for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
      return n;  // two a period: 440 Hz gives 88 in 0.1 s, 900 Hz 180
    };
    for (int64_t start : {int64_t{72000}, int64_t{12000}, int64_t{86000}, int64_t{36000}}) {
      const int want = start >= 48000 ? 180 : 88;
      EXPECT_NEAR(crossings(start), want, 4) << second_offset << "audio at " << start;
    }
  }
}

}  // namespace
