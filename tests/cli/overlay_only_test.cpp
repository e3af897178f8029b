// --overlay-only writes what the plugin draws with alpha: composited over the
// input with FFmpeg's overlay filter it gives the burn-in render back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "cli/overlay_only.h"
#include "tests/support/memory_clip.h"
#include "host/module_loader.h"
#include "host/script_environment.h"
#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

constexpr int kFrames = 6;
constexpr int kWidth = 160, kHeight = 120;
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * kHeight * 4;

// ProRes 4444 at prores_ks's default quality is not lossless: on these
// pictures its composite is within 2 levels where the lossless files' are
// within 0 or 1; a level more for pictures not seen here.
constexpr int kProResLevels = 3;

const std::string kGauges =
    "gauges --surface elevator=3,0,-30,30,-400,400 --surface rudder=1,0,-45,45,-420,380 "
    "--surface left_aileron=2,0,-20,25,-380,380";

std::vector<uint8_t> raw(const std::string& path) {
  std::string out;
  fixture::run("cat " + quote(path), &out);
  return std::vector<uint8_t>(out.begin(), out.end());
}

// The overlay over the input by FFmpeg's overlay filter, in packed RGB.
// `overlay_input` is the ffmpeg input arguments for the overlay file.
std::vector<uint8_t> composite(const TempDir& dir, const std::string& in, const std::string& overlay_input) {
  const std::string out = dir.file("composite.raw");
  fixture::ffmpeg("-i " + quote(in) + " " + overlay_input + " -filter_complex '[0:v][1:v]overlay=format=rgb' -frames:v " +
                  std::to_string(kFrames) + " -f rawvideo -pix_fmt bgr0 " + quote(out));
  return raw(out);
}

// Every frame as packed RGBA, top line first.
std::vector<uint8_t> decode_rgba(const TempDir& dir, const std::string& input_args) {
  const std::string out = dir.file("rgba.raw");
  fixture::ffmpeg(input_args + " -frames:v " + std::to_string(kFrames) + " -f rawvideo -pix_fmt rgba " + quote(out));
  return raw(out);
}

// The largest difference of blue, green or red.
int worst_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  int worst = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (i % 4 != 3) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

class OverlayOnly : public ::testing::Test {
 protected:
  void SetUp() override {
    // A container with an exact frame time base, so that FFmpeg pairs each
    // input frame with the overlay frame of the same number.
    clitest::make_pulse_clip(in_, kFrames, std::to_string(kWidth) + "x" + std::to_string(kHeight));
  }
  clitest::Outcome quorvane(const std::string& command, const std::string& out, const std::string& extra = "") {
    return clitest::quorvane(command + " --quiet " + extra + " " + quote(in_) + " -o " + quote(out), dir_);
  }
  TempDir dir_;
  const std::string in_ = dir_.file("in.nut");
};

TEST(OverlayOnlyClip, ReadsNoPictureAndTheAudioOnce) {
  // Two renders side by side ask for the same audio window in turn; the
  // input is asked once for it and never for a picture.
  const int frames = 4, rate = 48000;
  const int64_t samples = static_cast<int64_t>(frames) * rate / 25;
  std::vector<uint8_t> audio(static_cast<size_t>(samples) * 4);
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(i * 37 >> 3);
  Handle<test_support::MemoryClip> input(
      new test_support::MemoryClip(test_support::rgb32_info(320, 240, 25, 1, frames, rate, SAMPLE_INT16, 2, samples), {}, audio));
  host::ScriptEnvironment env;
  std::unique_ptr<host::LoadedModule> module = host::LoadedModule::load(QV_PLUGIN_PATH, &env);
  int builds = 0;
  PClip overlay = cli::overlay_only_clip(PClip(input.get()), env, [&](host::ScriptEnvironment& e, const PClip& clip) {
    ++builds;
    // The Doppler readout draws on every frame.
    return e.invoke("Doppler", {AVSValue(clip), AVSValue(128), AVSValue(93), AVSValue(10)}).AsClip();
  });
  EXPECT_EQ(builds, 2);
  int drawn = 0;
  for (int n = 1; n < frames; ++n) {
    PVideoFrame f = overlay->GetFrame(n, &env);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) drawn += f->GetReadPtr()[y * f->GetPitch() + 4 * x + 3] != 0;
  }
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(input->get_frame_calls, 0);
  EXPECT_EQ(input->get_audio_calls, frames - 1);
}

TEST_F(OverlayOnly, CompositeReproducesTheBurnIn) {
  for (const std::string& command : {kGauges, std::string("calibrate")}) {
    SCOPED_TRACE(command);
    const std::string burn = dir_.file("burn.mkv");
    std::remove(burn.c_str());
    ASSERT_EQ(quorvane(command, burn, "--video-codec ffv1").exit_code, 0);
    const std::vector<uint8_t> want = fixture::decode_bgr0(burn);
    ASSERT_EQ(want.size(), kFrameBytes * kFrames);
    EXPECT_GT(worst_difference(want, fixture::decode_bgr0(in_)), 100) << "the plugin drew nothing; the test proves little";

    // Lossless files: the 8-bit alpha and the blend's truncation cost a level each at most.
    for (const std::string name : {"ov.mkv", "ov_%03d.png", "ov.mov"}) {
      const std::string out = dir_.file(name);
      clitest::Outcome o = quorvane(command + " --overlay-only -y", out);
      ASSERT_EQ(o.exit_code, 0) << o.err;
      const bool png = name.find(".png") != std::string::npos;
      const std::string input = (png ? "-framerate 25 " : "") + std::string("-i ") + quote(out);
      const int worst = worst_difference(composite(dir_, in_, input), want);
      EXPECT_LE(worst, name == "ov.mov" ? kProResLevels : 2) << name;
    }
  }
}

TEST_F(OverlayOnly, AlphaIsZeroUntouchedFullOnBarsAndCoverageOnText) {
  // Bars alone: every pixel is untouched (alpha 0, all zero) or a bar (alpha 255, pure green or red).
  const std::string bars = dir_.file("bars.mkv");
  ASSERT_EQ(quorvane(kGauges + " --text-size 0 --overlay-only", bars).exit_code, 0);
  const std::vector<uint8_t> b = decode_rgba(dir_, "-i " + quote(bars));
  ASSERT_EQ(b.size(), kFrameBytes * kFrames);
  int opaque = 0;
  for (size_t p = 0; p < b.size(); p += 4) {
    const uint32_t rgba = b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3];
    if (p < kFrameBytes) {
      ASSERT_EQ(rgba, 0u) << "frame 0 has no full audio window and draws nothing";
    }
    ASSERT_TRUE(rgba == 0 || rgba == 0x00FF00FFu || rgba == 0xFF0000FFu) << std::hex << rgba << " at " << p / 4;
    opaque += rgba != 0;
  }
  EXPECT_GT(opaque, 0);

  // Text: yellow with a black halo. Inside the glyphs the coverage is whole
  // (alpha 255); at their edges it is partial; nowhere is the colour other
  // than a shade of yellow.
  const std::string text = dir_.file("text.png");
  ASSERT_EQ(quorvane("calibrate --overlay-only --frames 3:3", text).exit_code, 0);
  const std::vector<uint8_t> t = decode_rgba(dir_, "-i " + quote(text));
  ASSERT_EQ(t.size(), kFrameBytes);
  int full = 0, partial = 0, none = 0;
  for (size_t p = 0; p < t.size(); p += 4) {
    const int alpha = t[p + 3];
    if (alpha == 0) {
      ++none;
      EXPECT_EQ(t[p] | t[p + 1] | t[p + 2], 0);
      continue;
    }
    alpha == 255 ? ++full : ++partial;
    EXPECT_LE(std::abs(t[p] - t[p + 1]), 1) << "red and green of yellow at " << p / 4;
    EXPECT_EQ(t[p + 2], 0) << "blue at " << p / 4;
  }
  EXPECT_GT(full, 0);
  EXPECT_GT(partial, 0);
  EXPECT_GT(none, full + partial);
}

TEST_F(OverlayOnly, AudioIsKeptWhereTheContainerTakesIt) {
  for (const std::string name : {"ov.mkv", "ov.mov"}) {
    const std::string out = dir_.file(name);
    ASSERT_EQ(quorvane("calibrate --overlay-only", out).exit_code, 0) << name;
    // The input's audio, then silence to the end of the last frame where the input's audio stops short.
    const std::vector<uint8_t> got = fixture::decode_audio(out, "s16le");
    const std::vector<uint8_t> want = fixture::decode_audio(in_, "s16le");
    ASSERT_GE(got.size(), want.size()) << name;
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << name;
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<ptrdiff_t>(want.size()), got.end(), [](uint8_t v) { return v == 0; }));
  }
}

TEST_F(OverlayOnly, WebmIsVp9WithAlpha) {
  const std::string out = dir_.file("ov.webm");
  clitest::Outcome o = quorvane(kGauges + " --overlay-only", out);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(fixture::probe(out, "v:0", "codec_name"), "vp9");
  EXPECT_EQ(fixture::probe(out, "a:0", "codec_name"), "opus");
  // FFmpeg's own VP9 decoder drops the alpha; libvpx's keeps it.
  const std::vector<uint8_t> v = decode_rgba(dir_, "-c:v libvpx-vp9 -i " + quote(out));
  ASSERT_EQ(v.size(), kFrameBytes * kFrames);
  int opaque = 0, clear = 0;
  for (size_t p = 3; p < v.size(); p += 4) {
    opaque += v[p] == 255;
    clear += v[p] == 0;
  }
  EXPECT_GT(opaque, 0);
  EXPECT_GT(clear, opaque);

  // Opus takes 48 kHz and its divisions only: at 44.1 kHz the audio goes in as Vorbis, not refused.
  const std::string cd_rate = dir_.file("in44.nut");
  clitest::make_pulse_clip(cd_rate, kFrames, "64x48", "pcm_s16le", 44100);
  const std::string out44 = dir_.file("ov44.webm");
  o = clitest::quorvane("calibrate --quiet --overlay-only " + quote(cd_rate) + " -o " + quote(out44), dir_);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(fixture::probe(out44, "a:0", "codec_name"), "vorbis");
  EXPECT_EQ(fixture::probe(out44, "a:0", "sample_rate"), "44100");
}

TEST_F(OverlayOnly, FilesWithoutAlphaAndOtherEncodersAreRefused) {
  for (const std::string name : {"ov.mp4", "ov.avi", "ov.jpg"}) {
    clitest::Outcome o = quorvane("calibrate --overlay-only", dir_.file(name));
    EXPECT_EQ(o.exit_code, 2) << name;
    for (const char* kind : {".mov", ".webm", ".mkv", ".png"})
      EXPECT_NE(o.err.find(kind), std::string::npos) << name << ": " << o.err;
  }
  clitest::Outcome o = quorvane("calibrate --overlay-only --video-codec libx264", dir_.file("ov.mkv"));
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_NE(o.err.find("--video-codec"), std::string::npos) << o.err;
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"in.nut"});
}

}  // namespace
