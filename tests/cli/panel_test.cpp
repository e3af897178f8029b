// --panel: the module draws on a canvas of the panel's size, laid over the
// footage. Inside the panel the picture is the module's own drawing on a clip
// of the footage's region; outside it the input's samples pass through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cli/surface_option.h"
#include "host/module_loader.h"
#include "host/script_environment.h"
#include "host/video_frame.h"
#include "media/source_clip.h"
#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

constexpr int kFrames = 6, kWidth = 160, kHeight = 120, kTextSize = 96;
const std::string kSurfaces =
    "--surface elevator=3,0,-30,30,-400,400 --surface rudder=1,0,-45,45,-420,380 "
    "--surface left_aileron=2,0,-20,25,-380,380";

struct Rect {
  int left, top, width, height;  // the canvas, in picture lines from the top; may reach outside
};

// The footage under a canvas, black where the canvas lies past the picture;
// the footage's audio.
class RegionClip : public IClip {
 public:
  RegionClip(PClip footage, Rect r) : footage_(std::move(footage)), r_(r), vi_(footage_->GetVideoInfo()) {
    vi_.width = r.width;
    vi_.height = r.height;
  }
  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override {
    PVideoFrame src = footage_->GetFrame(n, env);
    PVideoFrame f = host::zeroed_frame(vi_);
    const int h = footage_->GetVideoInfo().height, w = footage_->GetVideoInfo().width;
    for (int cy = 0; cy < r_.height; ++cy)
      for (int cx = 0; cx < r_.width; ++cx) {
        const int x = r_.left + cx, y = r_.top + cy;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        std::memcpy(f->GetWritePtr() + (r_.height - 1 - cy) * f->GetPitch() + 4 * cx,
                    src->GetReadPtr() + (h - 1 - y) * src->GetPitch() + 4 * x, 4);
      }
    return f;
  }
  bool GetParity(int n) override { return footage_->GetParity(n); }
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override {
    footage_->GetAudio(buf, start, count, env);
  }
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

 private:
  PClip footage_;
  Rect r_;
  VideoInfo vi_;
};

// Blue, green, red of pixel (x, y) of frame n in a decode_bgr0 buffer.
const uint8_t* at(const std::vector<uint8_t>& frames, int width, int height, int n, int x, int y) {
  return frames.data() + ((static_cast<size_t>(n) * height + y) * width + x) * 4;
}

class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    // Footage with texture in every pixel, so that a pixel off by one place or one level shows.
    const std::string plain = dir_.file("plain.mkv");
    clitest::make_pulse_clip(plain, kFrames, std::to_string(kWidth) + "x" + std::to_string(kHeight));
    fixture::ffmpeg("-i " + quote(plain) + " -vf noise=alls=60:allf=t -c:v ffv1 -pix_fmt bgr0 -c:a copy " + quote(in_));
  }
  // The module hears the samples as they are, as the in-process reference does.
  clitest::Outcome gauges(const std::string& options, const std::string& out, const std::string& in = "") {
    return clitest::quorvane("gauges --quiet -y --raw-audio --text-size " + std::to_string(kTextSize) + " " + kSurfaces + " " +
                                 options + " " + quote(in.empty() ? in_ : in) + " -o " + quote(out),
                             dir_);
  }
  // The module's drawing over the footage under the canvas, top line first.
  std::vector<uint8_t> reference(const Rect& r) {
    host::ScriptEnvironment env;
    std::unique_ptr<host::LoadedModule> module = host::LoadedModule::load(QV_PLUGIN_PATH, &env);
    Handle<media::SourceClip> source = media::SourceClip::open(in_);
    std::vector<cli::SurfaceOption> surfaces;
    for (const char* s : {"elevator=3,0,-30,30,-400,400", "rudder=1,0,-45,45,-420,380", "left_aileron=2,0,-20,25,-380,380"})
      surfaces.push_back(cli::parse_surface_option(s));
    PClip drawn = env.invoke("Quorvane", cli::gauge_arguments(PClip(new RegionClip(PClip(source.get()), r)), kTextSize,
                                                             surfaces))
                      .AsClip();
    std::vector<uint8_t> out;
    for (int n = 0; n < kFrames; ++n) {
      PVideoFrame f = drawn->GetFrame(n, &env);
      for (int y = r.height - 1; y >= 0; --y)
        out.insert(out.end(), f->GetReadPtr() + y * f->GetPitch(), f->GetReadPtr() + y * f->GetPitch() + 4 * r.width);
    }
    return out;
  }
  TempDir dir_;
  const std::string in_ = dir_.file("in.mkv");
};

TEST_F(Panel, InsideTheModulesOwnDrawingOutsideTheInputBitForBit) {
  struct Case {
    std::string panel;
    Rect canvas;
  };
  // 35% of 160x120 is 56x42; -2% is a margin of 3 and 2 pixels.
  for (const Case& c : {Case{"-2%,-2%,35%", {101, 76, 56, 42}}, Case{"10,5,100x60", {10, 5, 100, 60}},
                        Case{"130,80,80", {130, 80, 80, 60}}, Case{"120,90,30%x50%", {120, 90, 48, 60}}}) {
    SCOPED_TRACE(c.panel);
    const std::string out = dir_.file("out.mkv");
    clitest::Outcome o = gauges("--video-codec ffv1 --panel " + c.panel, out);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    const std::vector<uint8_t> got = fixture::decode_bgr0(out), input = fixture::decode_bgr0(in_);
    const std::vector<uint8_t> want = reference(c.canvas);
    ASSERT_EQ(got.size(), input.size());
    int worst = 0, drawn = 0;
    for (int n = 0; n < kFrames; ++n)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const uint8_t* g = at(got, kWidth, kHeight, n, x, y);
          const uint8_t* i = at(input, kWidth, kHeight, n, x, y);
          const int cx = x - c.canvas.left, cy = y - c.canvas.top;
          if (cx < 0 || cy < 0 || cx >= c.canvas.width || cy >= c.canvas.height) {
            ASSERT_EQ(std::memcmp(g, i, 3), 0) << "outside the panel, frame " << n << " at " << x << "," << y;
            continue;
          }
          const uint8_t* w = at(want, c.canvas.width, c.canvas.height, n, cx, cy);
          for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(g[ch] - w[ch]));
          drawn += std::memcmp(g, i, 3) != 0;
        }
    // Within a level is the promise; the module's colours (0 or 255 in every channel) come out exactly.
    EXPECT_EQ(worst, 0);
    EXPECT_GT(drawn, 100) << "the panel shows hardly anything: the comparison proves little";
  }
}

TEST_F(Panel, OpacityMixesWithTheFootageAndThePanelAloneIsItsPart) {
  const std::string full = dir_.file("full.mkv"), half = dir_.file("half.mkv"), alone = dir_.file("alone.png");
  ASSERT_EQ(gauges("--video-codec ffv1 --panel -100,10,80", full).exit_code, 0);
  ASSERT_EQ(gauges("--video-codec ffv1 --panel -100,10,80 --panel-opacity 0.5", half).exit_code, 0);
  clitest::Outcome o = gauges("--frames 3 --panel -100,10,80 --panel-only", alone);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const std::vector<uint8_t> f = fixture::decode_bgr0(full), h = fixture::decode_bgr0(half),
                             input = fixture::decode_bgr0(in_), a = fixture::decode_bgr0(alone);
  // The canvas is 80x60 at -20,10: its right 60 columns show.
  ASSERT_EQ(a.size(), 60u * 60 * 4);
  int mixed = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        const int over = at(f, kWidth, kHeight, 3, x, y)[ch], under = at(input, kWidth, kHeight, 3, x, y)[ch];
        const int mid = at(h, kWidth, kHeight, 3, x, y)[ch];
        ASSERT_LE(std::abs(2 * mid - (over + under)), 1) << x << "," << y;
        mixed += over != under;
        if (x < 60 && y >= 10 && y < 70) {
          ASSERT_EQ(at(a, 60, 60, 0, x, y - 10)[ch], over) << x << "," << y;
        }
      }
  EXPECT_GT(mixed, 0);
}

TEST_F(Panel, OutsideThePanelTheDecodedSamplesOfLossyFootagePassThrough) {
  // H.264 4:2:0 in, FFV1 4:2:0 out: every 2x2 block the panel does not reach
  // keeps the input's luma and chroma samples as they are.
  const std::string h264 = dir_.file("in.mp4"), out = dir_.file("out.mkv");
  fixture::ffmpeg("-i " + quote(in_) + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac " + quote(h264));
  ASSERT_EQ(gauges("--video-codec ffv1 --panel 2%,-2%,50%", out, h264).exit_code, 0);
  EXPECT_EQ(fixture::probe(out, "v:0", "pix_fmt"), "yuv420p");
  std::string a, b;
  fixture::run("ffmpeg -nostdin -v error -i " + quote(h264) + " -fps_mode passthrough -f rawvideo -pix_fmt yuv420p -", &a);
  fixture::run("ffmpeg -nostdin -v error -i " + quote(out) + " -fps_mode passthrough -f rawvideo -pix_fmt yuv420p -", &b);
  const size_t luma = kWidth * kHeight, frame = luma * 3 / 2;
  ASSERT_EQ(a.size(), frame * kFrames);
  ASSERT_EQ(b.size(), a.size());
  // 50% of 160x120 is 80x60, at 3 from the left and 2 from the bottom: lines 58 to 117.
  const Rect panel{3, 58, 80, 60};
  int kept = 0, changed = 0;
  for (int n = 0; n < kFrames; ++n)
    for (int by = 0; by < kHeight / 2; ++by)
      for (int bx = 0; bx < kWidth / 2; ++bx) {
        const bool reached = 2 * bx + 1 >= panel.left && 2 * bx < panel.left + panel.width &&
                             2 * by + 1 >= panel.top && 2 * by < panel.top + panel.height;
        const size_t base = n * frame;
        bool same = a[base + luma + by * (kWidth / 2) + bx] == b[base + luma + by * (kWidth / 2) + bx] &&
                    a[base + luma * 5 / 4 + by * (kWidth / 2) + bx] == b[base + luma * 5 / 4 + by * (kWidth / 2) + bx];
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            const size_t i = base + (2 * by + dy) * kWidth + 2 * bx + dx;
            same = same && a[i] == b[i];
          }
        if (!reached) {
          ASSERT_TRUE(same) << "frame " << n << ", block " << bx << "," << by;
          ++kept;
        } else {
          changed += !same;
        }
      }
  EXPECT_GT(kept, 0);
  EXPECT_GT(changed, 0);
}

TEST_F(Panel, OverlayOnlyPutsTheDrawingAtItsPlaceOnATransparentPicture) {
  const std::string burn = dir_.file("burn.mkv"), overlay = dir_.file("ov.mkv"), composite = dir_.file("c.raw");
  ASSERT_EQ(gauges("--video-codec ffv1 --panel 30,-0,60% --panel-opacity 0.8", burn).exit_code, 0);
  clitest::Outcome o = gauges("--overlay-only --panel 30,-0,60% --panel-opacity 0.8", overlay);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(fixture::probe(overlay, "v:0", "width"), std::to_string(kWidth));
  std::string rgba;
  fixture::run("ffmpeg -nostdin -v error -i " + quote(overlay) + " -f rawvideo -pix_fmt rgba -", &rgba);
  ASSERT_EQ(rgba.size(), static_cast<size_t>(kWidth) * kHeight * 4 * kFrames);
  // The canvas is 96x72 at 30,48: transparent everywhere else.
  int opaque = 0;
  for (int n = 0; n < kFrames; ++n)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t alpha = static_cast<uint8_t>(rgba[((static_cast<size_t>(n) * kHeight + y) * kWidth + x) * 4 + 3]);
        if (x < 30 || x >= 126 || y < 48) {
          ASSERT_EQ(alpha, 0) << x << "," << y;
        }
        opaque += alpha == 204;  // 0.8 of a bar's full alpha
      }
  EXPECT_GT(opaque, 0);
  // Laid over the footage by FFmpeg it gives the burn-in back, within the 8-bit alpha's rounding.
  fixture::ffmpeg("-i " + quote(in_) + " -i " + quote(overlay) +
                  " -filter_complex '[0:v][1:v]overlay=format=rgb' -f rawvideo -pix_fmt bgr0 " + quote(composite));
  const std::string c = fixture::read_file(composite);
  const std::vector<uint8_t> want = fixture::decode_bgr0(burn);
  ASSERT_EQ(c.size(), want.size());
  int worst = 0;
  for (size_t i = 0; i < want.size(); ++i)
    if (i % 4 != 3) worst = std::max(worst, std::abs(static_cast<uint8_t>(c[i]) - want[i]));
  EXPECT_LE(worst, 2);
}

TEST_F(Panel, OnRotatedFootageItIsPlacedAndDrawnUprightInThePictureAsDisplayed) {
  // The same footage twice: stored sideways with a 90-degree display matrix,
  // and stored upright as that matrix displays it. Both pass through
  // losslessly (x264 at CRF 0), so a player's pictures can be compared.
  const std::string lossless = dir_.file("lossless.mp4"), turned = dir_.file("turned.mp4"), upright = dir_.file("upright.mp4");
  fixture::ffmpeg("-i " + quote(in_) + " -c:v libx264 -qp 0 -pix_fmt yuv420p -c:a aac " + quote(lossless));
  fixture::ffmpeg("-i " + quote(lossless) + " -c copy -metadata:s:v:0 rotate=90 " + quote(turned));
  fixture::ffmpeg("-i " + quote(turned) + " -c:v libx264 -qp 0 -pix_fmt yuv420p -c:a copy " + quote(upright));
  // Displayed 120x160: 50% is 60x80, at 6 from the left and 5 from the bottom.
  const Rect panel{6, 75, 60, 80};
  const int shown_w = kHeight, shown_h = kWidth;
  std::vector<std::vector<bool>> drawn;
  for (const std::string& in : {turned, upright}) {
    const std::string out = dir_.file(in == turned ? "turned.mov" : "upright.mov");
    clitest::Outcome o = gauges("--crf 0 --panel 5%,-3%,50%", out, in);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    // ffmpeg turns the pictures as a player does.
    const std::vector<uint8_t> got = fixture::decode_bgr0(out), was = fixture::decode_bgr0(in);
    ASSERT_EQ(got.size(), static_cast<size_t>(shown_w) * shown_h * 4 * kFrames) << in;
    ASSERT_EQ(was.size(), got.size());
    std::vector<bool> mask;
    for (int n = 0; n < kFrames; ++n)
      for (int y = 0; y < shown_h; ++y)
        for (int x = 0; x < shown_w; ++x) {
          const uint8_t* g = at(got, shown_w, shown_h, n, x, y);
          const uint8_t* w = at(was, shown_w, shown_h, n, x, y);
          const bool inside = x >= panel.left && x < panel.left + panel.width && y >= panel.top &&
                              y < panel.top + panel.height;
          // 4:2:0 chroma reaches a pixel past the panel's edge.
          const bool near = x >= panel.left - 2 && x < panel.left + panel.width + 2 && y >= panel.top - 2 &&
                            y < panel.top + panel.height + 2;
          if (!near) {
            ASSERT_EQ(std::memcmp(g, w, 3), 0) << in << ": outside the panel, frame " << n << " at " << x << "," << y;
          }
          int d = 0;
          for (int ch = 0; ch < 3; ++ch) d = std::max(d, std::abs(g[ch] - w[ch]));
          mask.push_back(inside && d > 40);
        }
    drawn.push_back(mask);
  }
  // The drawing lands on the same displayed pixels, upright in both.
  size_t same = 0, marked = 0;
  for (size_t i = 0; i < drawn[0].size(); ++i) {
    same += drawn[0][i] == drawn[1][i];
    marked += drawn[1][i];
  }
  EXPECT_GT(marked, 500u);
  EXPECT_GE(same, drawn[0].size() - drawn[0].size() / 200) << "the sideways footage's panel differs from the upright's";
}

TEST_F(Panel, TheGaugeFilesPanelAndTheOptionsThatWinOverIt) {
  const std::string file = dir_.file("g.toml");
  fixture::write_file(file, "[panel]\nx = \"-0\"\ny = 4\nwidth = \"50%\"\nheight = 30\nopacity = 0.5\n");
  const std::string from_file = dir_.file("file.png"), given = dir_.file("given.png");
  const std::string by_option = dir_.file("option.png"), both = dir_.file("both.png");
  ASSERT_EQ(gauges("--frames 2 --config " + quote(file), from_file).exit_code, 0);
  ASSERT_EQ(gauges("--frames 2 --panel -0,4,50%x30 --panel-opacity 0.5", given).exit_code, 0);
  EXPECT_EQ(fixture::decode_bgr0(from_file), fixture::decode_bgr0(given));
  ASSERT_EQ(gauges("--frames 2 --config " + quote(file) + " --panel 0,0,40 --panel-opacity 1", both).exit_code, 0);
  ASSERT_EQ(gauges("--frames 2 --panel 0,0,40", by_option).exit_code, 0);
  EXPECT_EQ(fixture::decode_bgr0(both), fixture::decode_bgr0(by_option));
  EXPECT_NE(fixture::decode_bgr0(both), fixture::decode_bgr0(given));
}

}  // namespace
