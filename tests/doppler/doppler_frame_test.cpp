// The Doppler mode through the filter, over an in-memory clip: the cache, the
// window lead, the readout's numbers and where its line lands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "doppler/speed_readout.h"
#include "filter/telemetry_overlay.h"
#include "tests/support/memory_clip.h"
#include "host/script_environment.h"
#include "host/video_frame.h"
#include "tests/doppler/synthetic_window.h"
#include "text/drawing_context.h"
#include "text/text_overlay.h"

using namespace doppler;
using namespace filter;
using namespace text;

namespace {

constexpr int kRate = 48000;
constexpr int kFps = 25;  // 1920 sample frames per video frame
constexpr int kFrames = 12;
constexpr int kWidth = 320;
constexpr int kHeight = 64;

// Parity true on even frames, so one clip shows both sides of the readout.
class AlternatingParity : public GenericVideoFilter {
 public:
  using GenericVideoFilter::GenericVideoFilter;
  bool GetParity(int n) override { return n % 2 == 0; }
};

struct Fixture {
  host::ScriptEnvironment env;
  test_support::MemoryClip* source = nullptr;  // held by the filter's child
  std::unique_ptr<TelemetryOverlay> filter;
  PVideoFrame picture;

  // Tones on bins of a 2^exponent transform over the whole clip.
  Fixture(int32_t ref_bin, int32_t exponent, std::vector<Tone> tones, bool alternate = false, bool parity = false) {
    const int64_t samples = int64_t{kRate} / kFps * kFrames;
    const VideoInfo vi = test_support::rgb32_info(kWidth, kHeight, kFps, 1, kFrames, kRate, SAMPLE_INT16, 1, samples);
    picture = test_support::pattern_frame(vi, 7);
    source =
        new test_support::MemoryClip(vi, {picture}, tone_bytes(static_cast<int32_t>(samples), 1 << exponent, tones), parity);
    PClip child(source);
    if (alternate) child = new AlternatingParity(child);
    filter = std::make_unique<TelemetryOverlay>(child, 128, ref_bin, exponent, &env);
  }
};

TEST(FindPeakBin, FramesBeforeTheLeadShowTheReferenceAndFetchNothing) {
  Fixture f(100, 13, {{110, 8000.0}});  // 8192 / 1920 = 4 frames, lead 2
  ASSERT_EQ(f.filter->window_lead, 2);
  for (int32_t n : {0, 1, -5}) {
    EXPECT_EQ(f.filter->find_peak_bin(n, &f.env), 100) << n;
  }
  EXPECT_EQ(f.source->get_audio_calls, 0);
  EXPECT_EQ(f.filter->last_frame, -1);
  EXPECT_EQ(f.filter->peak_bin, -1);

  EXPECT_EQ(f.filter->find_peak_bin(2, &f.env), 110);  // the first frame at the lead is searched
  EXPECT_EQ(f.source->get_audio_calls, 1);
  // Going back before the lead leaves the cache as it was.
  EXPECT_EQ(f.filter->find_peak_bin(1, &f.env), 100);
  EXPECT_EQ(f.filter->last_frame, 2);
  EXPECT_EQ(f.filter->peak_bin, 110);
  EXPECT_EQ(f.source->get_audio_calls, 1);
}

TEST(FindPeakBin, OneEntryCache) {
  Fixture f(100, 12, {{93, 8000.0}});
  ASSERT_EQ(f.filter->window_lead, 1);
  for (int32_t n : {5, 5, 7, 5}) EXPECT_EQ(f.filter->find_peak_bin(n, &f.env), 93) << n;
  EXPECT_EQ(f.source->get_audio_calls, 3);
  EXPECT_EQ(f.filter->last_frame, 5);
}

TEST(FindPeakBin, TransformsTheFirstTransformLengthOfTheFramesOwnWindow) {
  // Frame 5's window starts at 7680 and holds 5760 sample frames; a tone from 7680 + 4096 on lies in
  // the window's tail, which is not transformed. Frame 8's window starts at 13440, inside the tone.
  host::ScriptEnvironment env;
  const int32_t samples = kRate / kFps * kFrames;
  const VideoInfo vi = test_support::rgb32_info(kWidth, kHeight, kFps, 1, kFrames, kRate, SAMPLE_INT16, 1, samples);
  auto audio = tone_bytes(samples, 4096, {{105, 8000.0}});
  std::memset(audio.data(), 0, size_t{7680 + 4096} * 2);
  auto* source = new test_support::MemoryClip(vi, {test_support::pattern_frame(vi, 1)}, audio);
  TelemetryOverlay filter(source, 128, 100, 12, &env);
  ASSERT_EQ(filter.window_start(5), 7680);
  ASSERT_EQ(filter.window_len, 5760);
  EXPECT_EQ(filter.find_peak_bin(5, &env), 0);
  EXPECT_EQ(filter.find_peak_bin(8, &env), 105);
}

// What the readout's line must say for a peak, formatted independently.
std::string expected_line(int32_t peak, int32_t speed) {
  return "Peak: " + std::to_string(peak) + ". Speed: " + std::to_string(speed) + " m/s";
}

TEST(DopplerLine, FormatsPeakAndSpeed) {
  char line[kDopplerLineCapacity];
  struct Case {
    int32_t peak, speed;
  } cases[] = {{110, 30}, {90, -37}, {0, 0}, {INT32_MIN, INT32_MIN}};
  for (const Case& c : cases) {
    const int length = wsprintfA(line, kDopplerFormat, c.peak, c.speed);
    EXPECT_EQ(std::string(line, static_cast<size_t>(length)), expected_line(c.peak, c.speed));
  }
  // The longest line and its terminator fit the buffer.
  EXPECT_EQ(wsprintfA(line, kDopplerFormat, INT32_MIN, INT32_MIN), 41);
  EXPECT_LT(41, kDopplerLineCapacity);
}

// Frame pixels that differ between two RGB32 frames, as picture lines from the top and columns.
struct Changes {
  int count = 0;
  int min_x = 1 << 30, max_x = -1, min_line = 1 << 30, max_line = -1;
};

Changes changes(const PVideoFrame& a, const PVideoFrame& b) {
  Changes c;
  const int height = a->GetHeight();
  for (int row = 0; row < height; ++row) {
    const uint8_t* pa = a->GetReadPtr() + row * a->GetPitch();
    const uint8_t* pb = b->GetReadPtr() + row * b->GetPitch();
    for (int x = 0; x < a->GetRowSize() / 4; ++x) {
      if (std::memcmp(pa + 4 * x, pb + 4 * x, 4) == 0) continue;
      const int line = height - 1 - row;  // bottom line first in memory
      ++c.count;
      c.min_x = std::min(c.min_x, x);
      c.max_x = std::max(c.max_x, x);
      c.min_line = std::min(c.min_line, line);
      c.max_line = std::max(c.max_line, line);
    }
  }
  return c;
}

TEST(DopplerFrame, LineLandsWhereTheParitySaysOnEveryFrame) {
  Fixture f(100, 13, {{110, 8000.0}}, /*alternate=*/true);
  for (int n = 0; n < kFrames; ++n) {
    const PVideoFrame out = f.filter->doppler_frame(n, &f.env);
    const Changes c = changes(out, f.picture);
    ASSERT_GT(c.count, 0) << "frame " << n << " drew nothing";
    // Baseline y = 128 is picture line 14; a 16-pixel font with its halo stays in the top lines.
    EXPECT_GE(c.min_line, 0) << n;
    EXPECT_LE(c.max_line, 20) << n;
    EXPECT_LE(c.min_line, 6) << n;
    if (n % 2 == 0) {
      // x = 32 text units: frame column 2, the halo reaching one column to its left at most.
      EXPECT_GE(c.min_x, 1) << n;
      EXPECT_LE(c.min_x, 4) << n;
    } else {
      // x = 320 x 8 - 2048 = 512 text units: frame column 62.
      EXPECT_GE(c.min_x, 61) << n;
      EXPECT_LE(c.min_x, 64) << n;
    }
  }
  EXPECT_EQ(f.source->get_audio_calls, kFrames - 2);  // every frame from the lead on, once each

  // The same line on both sides lies exactly (512 - 32) / 8 = 60 columns apart.
  const Changes left = changes(f.filter->doppler_frame(4, &f.env), f.picture);
  const Changes right = changes(f.filter->doppler_frame(5, &f.env), f.picture);
  EXPECT_EQ(right.min_x - left.min_x, 60);
  EXPECT_EQ(right.max_x - left.max_x, 60);
  EXPECT_EQ(right.count, left.count);
}

// The picture with `text` drawn on a fresh overlay at (x, 128), left and baseline aligned.
PVideoFrame with_line(const VideoInfo& vi, const PVideoFrame& picture, const std::string& text, int32_t x) {
  TextOverlay overlay(vi.width, vi.height, "Arial", 128);
  DrawingContext* dc = overlay.GetDC();
  SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  const RECT all{0, 0, 0x7FFF, 0x7FFF};
  FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
  TextOutA(dc, x, 128, text.data(), static_cast<int32_t>(text.size()));
  GdiFlush();
  PVideoFrame out = host::copy_frame(*picture);
  overlay.Apply(vi, out, out->GetPitch(), 0xFFFF00, 0x000000);
  return out;
}

struct LineCase {
  const char* what;
  std::vector<Tone> tones;
  int32_t frame;
  bool parity;
  std::string line;
};

TEST(DopplerFrame, DrawsExactlyTheExpectedLine) {
  const LineCase cases[] = {
      {"peak above the reference", {{110, 8000.0}}, 3, true, "Peak: 110. Speed: 30 m/s"},
      {"peak below, truncated toward zero", {{90, 8000.0}}, 3, false, "Peak: 90. Speed: -37 m/s"},
      {"lowest bin of the range", {{80, 8000.0}}, 6, true, "Peak: 80. Speed: -84 m/s"},
      {"bin 120 is outside", {{120, 20000.0}, {100, 300.0}}, 4, false, "Peak: 100. Speed: 0 m/s"},
      {"silence", {}, 2, true, "Peak: 0. Speed: 0 m/s"},
      {"before the lead", {{110, 8000.0}}, 1, false, "Peak: 100. Speed: 0 m/s"},
  };
  for (const LineCase& c : cases) {
    Fixture f(100, 13, c.tones, false, c.parity);
    const PVideoFrame out = f.filter->doppler_frame(c.frame, &f.env);
    const PVideoFrame expected = with_line(f.source->GetVideoInfo(), f.picture, c.line, c.parity ? 32 : 512);
    EXPECT_EQ(changes(out, expected).count, 0) << c.what << ": not \"" << c.line << "\"";
    EXPECT_GT(changes(out, f.picture).count, 0) << c.what;
  }
}

TEST(DopplerFrame, ChildsFrameIsNotWrittenAndTextDoesNotCarryOver) {
  Fixture f(100, 12, {{110, 8000.0}}, false, /*parity=*/true);
  const PVideoFrame before = test_support::pattern_frame(f.source->GetVideoInfo(), 7);
  const PVideoFrame first = f.filter->doppler_frame(3, &f.env);
  EXPECT_EQ(changes(f.picture, before).count, 0) << "the child's stored frame was drawn on";
  EXPECT_GT(changes(first, before).count, 0);

  // Another peak changes the line; the old digits must not survive under the new ones.
  Fixture g(100, 12, {{85, 8000.0}}, false, true);
  const PVideoFrame other = g.filter->doppler_frame(3, &g.env);
  const PVideoFrame again = f.filter->doppler_frame(3, &f.env);
  EXPECT_EQ(changes(again, first).count, 0) << "the same frame twice draws the same";
  EXPECT_GT(changes(other, first).count, 0);
  // f draws frame 4 and then frame 3 again: identical to its first frame 3.
  f.filter->doppler_frame(4, &f.env);
  EXPECT_EQ(changes(f.filter->doppler_frame(3, &f.env), first).count, 0);
}

TEST(DopplerFrame, SameFrameAsReadoutOfSilenceBeforeAndAfterTheLead) {
  // Silence: peak 0 and speed 0 from the lead on; before it the reference and speed 0.
  // Both lines are drawn; the line before the lead differs from the one after (100 vs 0).
  Fixture f(100, 13, {}, false, true);
  const PVideoFrame early = f.filter->doppler_frame(0, &f.env);
  const PVideoFrame late = f.filter->doppler_frame(2, &f.env);
  EXPECT_EQ(f.filter->peak_bin, 0);
  EXPECT_EQ(f.filter->last_frame, 2);
  EXPECT_GT(changes(early, f.picture).count, 0) << "frames before the lead are drawn too";
  EXPECT_GT(changes(early, late).count, 0);
}

TEST(DopplerFrame, NarrowFrameStartsLeftOfThePicture) {
  // 100 pixels wide: x = 800 - 2048 = -1248, 160 pixels left of x = 32. The same line drawn at x = 32
  // on a wide frame ends exactly 160 columns further right than the cut-off line on the narrow one.
  host::ScriptEnvironment env;
  const auto audio = tone_bytes(4 * 1920, 1024, {{110, 4000.0}});
  Changes drawn[2];
  for (int wide : {0, 1}) {
    const VideoInfo vi = test_support::rgb32_info(wide ? 320 : 100, 40, kFps, 1, 4, kRate, SAMPLE_INT16, 1, 4 * 1920);
    const PVideoFrame picture = test_support::pattern_frame(vi, 3);
    TelemetryOverlay filter(new test_support::MemoryClip(vi, {picture}, audio, /*parity=*/wide == 1), 128, 100, 10, &env);
    drawn[wide] = changes(filter.doppler_frame(1, &env), picture);
    EXPECT_EQ(filter.peak_bin, 110);
  }
  ASSERT_GT(drawn[0].count, 0) << "the line is long enough to reach into the picture";
  ASSERT_LT(drawn[1].max_x, 319) << "the reference line must not be cut off";
  EXPECT_EQ(drawn[0].min_x, 0);
  EXPECT_EQ(drawn[0].max_x, drawn[1].max_x - 160);
}

TEST(DopplerFrame, SmallestAndLargestTransforms) {
  host::ScriptEnvironment env;
  // Exponent 1: a two-point transform; ref_bin 2 searches bin 1 alone, where the Nyquist tone lies.
  {
    const VideoInfo vi = test_support::rgb32_info(64, 32, kFps, 1, 4, kRate, SAMPLE_INT16, 1, 4 * 1920);
    TelemetryOverlay filter(new test_support::MemoryClip(vi, {}, tone_bytes(4 * 1920, 2, {{1, 8000.0}})), 128, 2, 1, &env);
    ASSERT_EQ(filter.window_lead, 0);
    filter.doppler_frame(0, &env);
    EXPECT_EQ(filter.peak_bin, 1);
  }
  // Exponent 20: 546 frames of audio per transform, lead 273; the range 400000 to 599999 is cut at the
  // last bin, 524288, where a Nyquist tone lies.
  {
    const int64_t samples = int64_t{1920} * 560;
    const VideoInfo vi = test_support::rgb32_info(64, 32, kFps, 1, 560, kRate, SAMPLE_INT16, 1, samples);
    TelemetryOverlay filter(
        new test_support::MemoryClip(vi, {}, tone_bytes(static_cast<int32_t>(samples), 1 << 20, {{1 << 19, 8000.0}})), 128,
        500000, 20, &env);
    ASSERT_EQ(filter.window_lead, 273);
    EXPECT_EQ(filter.find_peak_bin(272, &env), 500000);
    EXPECT_EQ(filter.find_peak_bin(273, &env), 524288);
    EXPECT_EQ(doppler_speed(500000, 524288), 15);  // 15.63
  }
}

}  // namespace
