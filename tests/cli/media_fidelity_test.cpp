// A render changes the pixels the overlay draws and nothing else a player
// reads: colours as FFmpeg itself decodes them, the colour tags, the
// orientation, field order, pixel shape and creation time, and the formats
// ordinary players take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavutil/display.h>
}

#include "media/writer.h"
#include "host/video_frame.h"
#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

std::string raw_frame0(const std::string& path, const std::string& pix_fmt) {
  std::string out;
  fixture::run("ffmpeg -nostdin -v error -i " + quote(path) + " -map 0:v:0 -frames:v 1 -f rawvideo -pix_fmt " +
                   pix_fmt + " -",
               &out);
  return out;
}

struct Difference {
  double mean = 0;
  int max = 0;
};

Difference difference(const std::string& a, const std::string& b) {
  Difference d;
  if (a.size() != b.size() || a.empty()) return {1e9, 1 << 30};
  long total = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const int step = std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]));
    total += step;
    d.max = std::max(d.max, step);
  }
  d.mean = static_cast<double>(total) / static_cast<double>(a.size());
  return d;
}

std::string stream_entry(const std::string& path, const std::string& stream, const std::string& entry) {
  std::string out;
  fixture::run("ffprobe -v error -select_streams " + stream + " -show_entries stream=" + entry +
                   " -of default=noprint_wrappers=1:nokey=1 " + quote(path),
               &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

struct ColourCase {
  const char* name;
  const char* encode;  // ffmpeg options that make and tag the input's H.264 video
  const char* space;   // what ffprobe then says of it
  const char* range;
};

class ColourFidelity : public ::testing::TestWithParam<ColourCase> {};

// Frame 0 of a calibration render is untouched. As a PNG it matches FFmpeg's
// own decode of the input to within 3 levels: FFmpeg's default conversion is
// swscale's table-driven one, whose rounding differs from exact arithmetic by
// up to 2 levels, and ours rounds exactly. Through a lossless H.264 file,
// read back with its tags, the YUV is the input's own: the conversion to RGB
// and back is exact for colours inside the RGB cube, which this low-saturation
// picture keeps to.
TEST_P(ColourFidelity, UntouchedFrameMatchesFfmpegsDecode) {
  const ColourCase& c = GetParam();
  TempDir dir;
  const std::string in = dir.file("in.mp4");
  fixture::ffmpeg("-f lavfi -i testsrc=size=96x64:rate=25,hue=s=0.5,gblur=sigma=1.5 -f lavfi -i sine=f=440:r=48000:d=0.2 "
                  "-frames:v 3 -c:v libx264 -preset ultrafast " +
                  std::string(c.encode) + " -c:a aac -shortest " + quote(in));
  ASSERT_EQ(stream_entry(in, "v:0", "color_space"), c.space);
  ASSERT_EQ(stream_entry(in, "v:0", "color_range"), c.range);
  const std::string reference = raw_frame0(in, "rgb24");

  const std::string png = dir.file("f0.png");
  clitest::Outcome o = clitest::quorvane("calibrate --quiet --frames 0:0 " + quote(in) + " -o " + quote(png), dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const Difference as_png = difference(raw_frame0(png, "rgb24"), reference);
  EXPECT_LE(as_png.max, 3) << c.name;
  EXPECT_LT(as_png.mean, 1.5) << c.name;

  const std::string lossless = dir.file("out.mkv");
  o = clitest::quorvane("calibrate --quiet --frames 0:0 --crf 0 " + quote(in) + " -o " + quote(lossless), dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(stream_entry(lossless, "v:0", "color_space"), c.space) << c.name;
  EXPECT_EQ(stream_entry(lossless, "v:0", "color_range"), c.range) << c.name;
  EXPECT_EQ(stream_entry(lossless, "v:0", "color_primaries"), stream_entry(in, "v:0", "color_primaries")) << c.name;
  EXPECT_EQ(stream_entry(lossless, "v:0", "color_transfer"), stream_entry(in, "v:0", "color_transfer")) << c.name;
  // Blocks where a pixel of the module's RGB clipped at 0 or 255 held a
  // colour outside the cube; the rest must come back exactly.
  const std::string rgb = raw_frame0(png, "rgb24");
  const std::string back = raw_frame0(lossless, "yuv420p"), original = raw_frame0(in, "yuv420p");
  ASSERT_EQ(back.size(), original.size());
  const int w = 96, h = 64;
  int compared = 0, differing = 0;
  for (int by = 0; by < h; by += 2)
    for (int bx = 0; bx < w; bx += 2) {
      bool clipped = false;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          for (int k = 0; k < 3; ++k) {
            const auto v = static_cast<uint8_t>(rgb[3 * ((by + dy) * w + bx + dx) + k]);
            clipped = clipped || v == 0 || v == 255;
          }
      if (clipped) continue;
      ++compared;
      std::vector<size_t> samples = {static_cast<size_t>(by * w + bx), static_cast<size_t>(by * w + bx + 1),
                                     static_cast<size_t>((by + 1) * w + bx), static_cast<size_t>((by + 1) * w + bx + 1),
                                     static_cast<size_t>(w * h + by / 2 * w / 2 + bx / 2),
                                     static_cast<size_t>(w * h * 5 / 4 + by / 2 * w / 2 + bx / 2)};
      for (size_t i : samples) differing += back[i] != original[i];
    }
  EXPECT_GT(compared, w * h / 4 / 2) << c.name;  // most of the picture is inside the cube
  EXPECT_EQ(differing, 0) << c.name << ": of " << compared << " blocks";
  // Read back through FFmpeg with its tags, the whole picture is as close to
  // the input's decode as the PNG is, but where the input left the cube.
  const Difference read_back = difference(raw_frame0(lossless, "rgb24"), reference);
  EXPECT_LT(read_back.mean, 1.5) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Tags, ColourFidelity,
    ::testing::Values(
        ColourCase{"bt601", "-pix_fmt yuv420p -colorspace smpte170m -color_primaries smpte170m -color_trc smpte170m",
                   "smpte170m", "tv"},
        ColourCase{"bt709",
                   "-vf scale=out_color_matrix=bt709 -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 "
                   "-color_trc bt709",
                   "bt709", "tv"},
        ColourCase{"full_range", "-vf scale=out_range=full -pix_fmt yuv420p -color_range pc -colorspace smpte170m",
                   "smpte170m", "pc"},
        ColourCase{"full_range_bt709",
                   "-vf scale=out_color_matrix=bt709:out_range=full -pix_fmt yuv420p -color_range pc -colorspace bt709",
                   "bt709", "pc"}),
    [](const auto& info) { return std::string(info.param.name); });

// .webm and libx265 give what ordinary players decode: 4:2:0 at the usual
// profile, whatever RGB the module drew in.
TEST(OutputFormats, DeliveryEncodersWrite420AtTheUsualProfile) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 3, "64x48");
  struct Case {
    std::string name, options, codec, profile;
  };
  for (const Case& c : {Case{"out.webm", "", "vp9", "Profile 0"}, Case{"out.mp4", "--video-codec libx265", "hevc", "Main"},
                        Case{"out.mkv", "", "h264", "High"}}) {
    const std::string out = dir.file(c.name);
    clitest::Outcome o = clitest::quorvane("calibrate " + c.options + " " + quote(in) + " -o " + quote(out), dir);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.err.find("x265 ["), std::string::npos) << o.err;
    EXPECT_EQ(stream_entry(out, "v:0", "codec_name"), c.codec);
    EXPECT_EQ(stream_entry(out, "v:0", "pix_fmt"), "yuv420p") << c.name;
    EXPECT_EQ(stream_entry(out, "v:0", "profile"), c.profile) << c.name;
  }
}

// A 10-bit input stays 10-bit where the encoder is HEVC or VP9 and keeps its
// own family in FFV1; --pix-fmt overrides, and a format the encoder does not
// take is refused by name.
TEST(OutputFormats, DepthAndFamilyFollowTheInput) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  fixture::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=r=48000:d=0.2 -frames:v 3 "
                  "-c:v libx264 -pix_fmt yuv422p10le -preset ultrafast -c:a pcm_s16le -shortest " +
                  quote(in));
  struct Case {
    std::string name, options, pix_fmt;
  };
  for (const Case& c : {Case{"hevc.mkv", "--video-codec libx265", "yuv420p10le"}, Case{"vp9.webm", "", "yuv420p10le"},
                        Case{"h264.mkv", "", "yuv420p"}, Case{"ffv1.mkv", "--video-codec ffv1", "yuv422p10le"},
                        Case{"444.mkv", "--pix-fmt yuv444p", "yuv444p"}}) {
    const std::string out = dir.file(c.name);
    // The audio is a tone: naming its channel keeps the no-train warning out of stderr.
    clitest::Outcome o =
        clitest::quorvane("calibrate --quiet --audio-channel 1 " + c.options + " " + quote(in) + " -o " + quote(out), dir);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.err, "") << c.name;
    EXPECT_EQ(stream_entry(out, "v:0", "pix_fmt"), c.pix_fmt) << c.name;
  }
  clitest::Outcome o =
      clitest::quorvane("calibrate --pix-fmt gray16le " + quote(in) + " -o " + quote(dir.file("no.mkv")), dir);
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_NE(o.err.find("quorvane: the libx264 encoder does not take gray16le; it takes yuv420p"), std::string::npos)
      << o.err;
}

// A phone-like clip: rotated, BT.709, square pixels, AAC in mp4, with a
// creation time. Made by our own writer, which is what lets it carry a
// rotation; ffprobe confirms what the fixture holds before the render.
TEST(Metadata, PhoneClipKeepsRotationTagsAndCreationTime) {
  TempDir dir;
  const std::string in = dir.file("phone.mp4");
  {
    VideoInfo vi;
    vi.width = 64;
    vi.height = 48;
    vi.fps_numerator = 30;
    vi.fps_denominator = 1;
    vi.num_frames = 3;
    vi.pixel_type = CS_BGR32;
    vi.audio_samples_per_second = 48000;
    vi.nchannels = 2;
    vi.sample_type = SAMPLE_INT16;
    media::KeptInput kept;
    kept.video.matrix = 1;  // BT.709 for matrix, primaries and transfer
    kept.video.primaries = 1;
    kept.video.transfer = 1;
    kept.video.range = 1;
    kept.video.pixel_format = "yuv420p";
    kept.video.field_order = 1;
    kept.video.sar_num = 1;
    kept.video.sar_den = 1;
    kept.video.creation_time = "2026-05-01T10:00:00.000000Z";
    std::array<int32_t, 9> matrix;
    av_display_rotation_set(matrix.data(), 90);
    kept.video.display_matrix = matrix;
    media::WriterOptions options;
    options.input = kept;
    auto writer = media::Writer::create(in, vi, 0, options);
    for (int n = 0; n < 3; ++n) {
      PVideoFrame frame = host::new_frame_rows(vi.width * 4, vi.height, 64);
      for (int y = 0; y < vi.height; ++y)
        for (int x = 0; x < vi.width * 4; ++x)
          frame->GetWritePtr()[y * frame->GetPitch() + x] = static_cast<uint8_t>(60 + x + 2 * y + 10 * n);
      writer->write(frame, std::vector<uint8_t>(1600 * 4, 0));
    }
    writer->finish();
  }
  const auto check = [&](const std::string& path) {
    EXPECT_EQ(stream_entry(path, "v:0", "color_space"), "bt709") << path;
    EXPECT_EQ(stream_entry(path, "v:0", "color_primaries"), "bt709") << path;
    EXPECT_EQ(stream_entry(path, "v:0", "color_transfer"), "bt709") << path;
    EXPECT_EQ(stream_entry(path, "v:0", "sample_aspect_ratio"), "1:1") << path;
    EXPECT_EQ(stream_entry(path, "v:0", "field_order"), "progressive") << path;
    std::string rotation;
    fixture::run("ffprobe -v error -select_streams v:0 -show_entries stream_side_data=rotation "
                 "-of default=noprint_wrappers=1:nokey=1 " + quote(path),
                 &rotation);
    EXPECT_EQ(rotation, "-90\n") << path;
    std::string created;
    fixture::run("ffprobe -v error -show_entries format_tags=creation_time -of default=noprint_wrappers=1:nokey=1 " +
                     quote(path),
                 &created);
    EXPECT_EQ(created, "2026-05-01T10:00:00.000000Z\n") << path;
    EXPECT_EQ(stream_entry(path, "a", "codec_name"), "aac") << path;
  };
  check(in);
  const std::string out = dir.file("out.mp4");
  clitest::Outcome o = clitest::quorvane("calibrate --quiet " + quote(in) + " -o " + quote(out), dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  check(out);
}

// An interlaced clip with non-square pixels keeps both. The fixture is MPEG-2,
// whose pictures state their field order outright; its container says it too.
TEST(Metadata, InterlacedClipKeepsFieldOrderAndAspectRatio) {
  TempDir dir;
  const std::string in = dir.file("camera.mkv");
  fixture::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25,setsar=16/11,setfield=tff -f lavfi -i sine=r=48000:d=0.2 "
                  "-frames:v 3 -c:v mpeg2video -flags +ildct+ilme -top 1 -c:a pcm_s16le "
                  "-shortest " + quote(in));
  ASSERT_EQ(stream_entry(in, "v:0", "field_order"), "tt");
  ASSERT_EQ(stream_entry(in, "v:0", "sample_aspect_ratio"), "16:11");
  for (const std::string name : {"out.mkv", "out.mp4", "out.mov"}) {
    const std::string out = dir.file(name);
    clitest::Outcome o = clitest::quorvane("calibrate --quiet " + quote(in) + " -o " + quote(out), dir);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(stream_entry(out, "v:0", "field_order"), "tt") << name;
    EXPECT_EQ(stream_entry(out, "v:0", "sample_aspect_ratio"), "16:11") << name;
  }
}

}  // namespace

namespace {

std::string stream_list(const std::string& path) {
  std::string out;
  fixture::run("ffprobe -v error -show_entries stream=codec_type,codec_name -of csv=p=0 " + quote(path), &out);
  return out;
}

std::string samples(const std::string& path, const std::string& stream) {
  std::string out;
  fixture::run("ffmpeg -nostdin -v error -i " + quote(path) + " -map 0:" + stream + " -f s16le -", &out);
  return out;
}

// A camera-like clip: two audio streams (the second in another codec and
// rate) and a timecode data track. Every audio stream reaches the output in
// order with its samples unchanged; the data track where the container holds
// one, else one line says what was left out.
TEST(Streams, EveryAudioStreamAndTheDataTrackAreKept) {
  TempDir dir;
  const std::string in = dir.file("camera.mov");
  fixture::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=f=440:r=48000:d=1 "
                  "-f lavfi -i sine=f=880:r=44100:d=1 -map 0:v -map 1:a -map 2:a -frames:v 25 -c:v libx264 "
                  "-preset ultrafast -c:a:0 pcm_s16le -c:a:1 aac -metadata:s:a:1 language=eng -timecode 01:00:00:00 " +
                  quote(in));
  ASSERT_EQ(stream_list(in), "h264,video\npcm_s16le,audio\naac,audio\nunknown,data\n");

  const std::string mov = dir.file("out.mov");
  clitest::Outcome o = clitest::quorvane("calibrate --quiet " + quote(in) + " -o " + quote(mov), dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.err.find("left out"), std::string::npos) << o.err;  // (the tone carries no pulse train: that warning stays)
  EXPECT_EQ(stream_list(mov), "h264,video\npcm_s16le,audio\naac,audio\nunknown,data\n");
  EXPECT_EQ(stream_entry(mov, "d:0", "codec_tag_string"), "tmcd");
  std::string language;
  fixture::run("ffprobe -v error -select_streams a:1 -show_entries stream_tags=language -of csv=p=0 " + quote(mov),
               &language);
  EXPECT_EQ(language, "eng\n");
  EXPECT_EQ(samples(mov, "a:0"), samples(in, "a:0"));
  EXPECT_EQ(samples(mov, "a:1"), samples(in, "a:1"));

  // mp4 takes no PCM: that stream is encoded; matroska holds no data track.
  const std::string mp4 = dir.file("out.mp4");
  o = clitest::quorvane("calibrate --quiet " + quote(in) + " -o " + quote(mp4), dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(stream_list(mp4), "h264,video\naac,audio\naac,audio\nunknown,data\n");
  EXPECT_EQ(samples(mp4, "a:1"), samples(in, "a:1"));
  const std::string mkv = dir.file("out.mkv");
  o = clitest::quorvane("calibrate --quiet " + quote(in) + " -o " + quote(mkv), dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.err.find("\nquorvane: warning: the matroska container cannot hold stream 3 (data tmcd) of '" + in +
                       "', so it is left out\n"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(stream_list(mkv), "h264,video\npcm_s16le,audio\naac,audio\n");
  EXPECT_EQ(samples(mkv, "a:0"), samples(in, "a:0"));

  // A frame range cuts the audio: each stream is the input's own samples of
  // the frames written, encoded.
  const std::string cut = dir.file("cut.mkv");
  o = clitest::quorvane("calibrate --quiet --frames 5:14 " + quote(in) + " -o " + quote(cut), dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(stream_list(cut), "h264,video\npcm_s16le,audio\npcm_s16le,audio\n");
  const std::string whole = samples(in, "a:0"), part = samples(cut, "a:0");
  ASSERT_EQ(part.size(), 10u * 1920 * 2);
  EXPECT_EQ(part, whole.substr(5 * 1920 * 2, part.size()));
}

}  // namespace

namespace {

// Two MPEG-TS recordings joined with cat (the second starting again at the
// first one's times): every render writes every frame, as ffmpeg copies and
// transcodes the same file, and a range across the join is written whole.
TEST(Streams, JoinedTransportStreamsRenderEveryFrame) {
  TempDir dir;
  const std::string a = dir.file("a.ts"), b = dir.file("b.ts"), joined = dir.file("joined.ts");
  for (const std::string& part : {a, b})
    fixture::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=f=440:r=48000 -t 1 -c:v mpeg2video "
                    "-c:a mp2 " + quote(part));
  ASSERT_EQ(fixture::run("cat " + quote(a) + " " + quote(b) + " > " + quote(joined)), 0);
  for (const char* ext : {"mkv", "mp4", "mov", "nut"}) {
    const std::string out = dir.file(std::string("out.") + ext);
    const clitest::Outcome o = clitest::quorvane("calibrate --quiet " + quote(joined) + " -o " + quote(out), dir);
    EXPECT_EQ(o.exit_code, 0) << ext << "\n" << o.err;
    EXPECT_EQ(fixture::probe(out, "v:0", "nb_read_frames"), "50") << ext;
  }
  const std::string part = dir.file("part.mkv");
  const clitest::Outcome o =
      clitest::quorvane("calibrate " + quote(joined) + " -o " + quote(part) + " --frames 20:40", dir);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.err.find("damaged"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("ends after"), std::string::npos) << o.err;
  EXPECT_EQ(fixture::probe(part, "v:0", "nb_read_frames"), "21");
}

}  // namespace
