// The overlay alone over YUV footage: written in the footage's own matrix and
// range and tagged so, it composites back by the documented recipe to the
// burn-in render on BT.601, BT.709 and untagged footage alike, without the
// recipe naming a matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

constexpr int kFrames = 6, kWidth = 160, kHeight = 120;
constexpr size_t kLuma = static_cast<size_t>(kWidth) * kHeight, kFrame = kLuma * 3 / 2;

// docs/overlay-only.md's recipe, the footage first, the overlay second.
const std::string kRecipe = "[1:v]scale=flags=area,format=yuva420p[o];[0:v][o]overlay=format=yuv420";

std::string yuv420(const std::string& path) {
  std::string out;
  fixture::run("ffmpeg -nostdin -v error -i " + quote(path) + " -frames:v " + std::to_string(kFrames) +
                   " -f rawvideo -pix_fmt yuv420p -",
               &out);
  return out;
}

TEST(OverlayComposite, RecipeGivesTheBurnInOnBt601Bt709AndUntaggedFootage) {
  struct Footage {
    std::string name, tags, matrix, overlay_tag;
  };
  const std::string gauges =
      "gauges --quiet --surface elevator=3,0,-30,30,-400,400 --surface rudder=1,0,-45,45,-420,380 "
      "--surface left_aileron=2,0,-20,25,-380,380";
  for (const Footage& f :
       {Footage{"bt709", "-colorspace bt709 -color_primaries bt709 -color_trc bt709", "bt709", "bt709"},
        Footage{"bt601", "-colorspace smpte170m -color_primaries smpte170m -color_trc smpte170m", "bt601", "smpte170m"},
        Footage{"untagged", "", "bt601", "smpte170m"}}) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    const std::string rgb = dir.file("rgb.nut"), in = dir.file("in.mkv");
    clitest::make_pulse_clip(rgb, kFrames, std::to_string(kWidth) + "x" + std::to_string(kHeight));
    fixture::ffmpeg("-i " + quote(rgb) + " -vf scale=out_color_matrix=" + f.matrix + ":out_range=tv,format=yuv420p " +
                    f.tags + " -c:v ffv1 -c:a copy " + quote(in));
    const std::string burn = dir.file("burn.mkv"), overlay = dir.file("overlay.mov"), comp = dir.file("comp.mkv");
    ASSERT_EQ(clitest::quorvane(gauges + " " + quote(in) + " -o " + quote(burn) + " --video-codec ffv1", dir).exit_code, 0);
    ASSERT_EQ(clitest::quorvane(gauges + " " + quote(in) + " -o " + quote(overlay) + " --overlay-only", dir).exit_code, 0);
    EXPECT_EQ(fixture::probe(overlay, "v:0", "color_space"), f.overlay_tag);
    EXPECT_EQ(fixture::probe(overlay, "v:0", "color_range"), "tv");
    fixture::ffmpeg("-i " + quote(in) + " -i " + quote(overlay) + " -filter_complex '" + kRecipe + "' -c:v ffv1 " +
                    quote(comp));

    const std::string footage = yuv420(in), want = yuv420(burn), got = yuv420(comp);
    ASSERT_EQ(want.size(), kFrame * kFrames);
    ASSERT_EQ(got.size(), want.size());
    int luma = 0, untouched_chroma = 0;
    size_t drawn = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      const int d = std::abs(static_cast<uint8_t>(got[i]) - static_cast<uint8_t>(want[i]));
      if (i % kFrame < kLuma) {
        luma = std::max(luma, d);
        drawn += want[i] != footage[i];
      } else if (want[i] == footage[i]) {
        untouched_chroma = std::max(untouched_chroma, d);
      }
    }
    EXPECT_GT(drawn, kLuma / 20) << "the plugin drew little; the test proves little";
    // ProRes and the blend's rounding cost a level or two; the footage's own
    // chroma stays. Along the gauges' edges 4:2:0 chroma mixes two colours.
    EXPECT_LE(luma, 2);
    EXPECT_LE(untouched_chroma, 2);
  }
}

}  // namespace
