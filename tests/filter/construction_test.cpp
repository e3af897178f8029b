/*
 * Builds the filter over in-memory clips and checks whether the constructor accepts or refuses
 * them, and with what message. A table of cases pins the order of the checks: picture format, then
 * audio, then the limits that hold in Doppler mode alone. In these cases a ref_bin of -1 selects
 * the pulse modes and 100 selects Doppler. The remaining tests cover derived sizes, an excessive
 * sample rate and an oversized picture.
 */
#include <gtest/gtest.h>

#include <string>

#include "filter/telemetry_overlay.h"
#include "tests/support/memory_clip.h"
#include "host/script_environment.h"

using namespace filter;

namespace {

struct ConstructionCase {
  const char* name;
  int pixel_type;
  int audio_rate;
  int fps_num;
  int ref_bin, exponent;
  const char* error;  // nullptr: builds
};

class Construction : public testing::TestWithParam<ConstructionCase> {};

TEST_P(Construction, ChecksInOrder) {
  const ConstructionCase& c = GetParam();
  VideoInfo vi = test_support::rgb32_info(64, 48, c.fps_num, 1, 10, c.audio_rate, SAMPLE_INT16, 1, c.audio_rate);
  vi.pixel_type = c.pixel_type;
  // One second of 16-bit mono needs two bytes per sample; a rate of 0 gives an empty buffer for
  // the cases without audio.
  PClip clip = new test_support::MemoryClip(vi, {}, std::vector<uint8_t>(static_cast<size_t>(2 * c.audio_rate)));
  host::ScriptEnvironment env;
  try {
    PClip f = new TelemetryOverlay(clip, 128, c.ref_bin, c.exponent, &env);
    // The streamed message is evaluated only when the check fails, so a null c.error is never
    // streamed.
    EXPECT_EQ(c.error, nullptr) << "built, expected: " << c.error;
  } catch (const AvisynthError& e) {
    ASSERT_NE(c.error, nullptr) << "failed: " << e.what();
    EXPECT_STREQ(e.what(), c.error);
  }
  // By now f has left its scope or was never built, so the test's own handle must be the last one.
  EXPECT_EQ(clip->RefCount(), 1) << "a failed construction must release what it built";
}

constexpr const char* kRgb = "Quorvane: Only RGB32 video is supported at the moment.";
constexpr const char* kNoAudio = "Quorvane: clip has no audio";
constexpr const char* kExponent = "Quorvane: FFT size exponent must be from 1 to 20";
constexpr const char* kSpf = "Quorvane: Doppler needs at least one audio sample per frame";

// Boundary pairs sit on both sides of each exponent limit: 0 and 1, 20 and 21. At 20 samples and
// 25 frames per second a frame gets 0.8 samples, which Doppler refuses and the pulse modes accept.
INSTANTIATE_TEST_SUITE_P(
    Cases, Construction,
    testing::Values(ConstructionCase{"rgb32_with_audio", CS_BGR32, 8000, 25, -1, 10, nullptr},
                    ConstructionCase{"yuy2_without_audio_names_the_format", CS_YUY2, 0, 25, -1, 10, kRgb},
                    ConstructionCase{"rgb24", CS_BGR24, 8000, 25, -1, 10, kRgb},
                    ConstructionCase{"no_audio", CS_BGR32, 0, 25, -1, 10, kNoAudio},
                    ConstructionCase{"no_audio_before_doppler_checks", CS_BGR32, 0, 25, 100, 0, kNoAudio},
                    ConstructionCase{"pulse_modes_ignore_the_exponent", CS_BGR32, 8000, 25, -1, 40, nullptr},
                    ConstructionCase{"pulse_modes_ignore_a_negative_exponent", CS_BGR32, 8000, 25, -1, -3, nullptr},
                    ConstructionCase{"doppler_exponent_0", CS_BGR32, 8000, 25, 100, 0, kExponent},
                    ConstructionCase{"doppler_exponent_1", CS_BGR32, 8000, 25, 100, 1, nullptr},
                    ConstructionCase{"doppler_exponent_20", CS_BGR32, 8000, 25, 100, 20, nullptr},
                    ConstructionCase{"doppler_exponent_21", CS_BGR32, 8000, 25, 100, 21, kExponent},
                    ConstructionCase{"doppler_exponent_negative", CS_BGR32, 8000, 25, 100, -1, kExponent},
                    ConstructionCase{"doppler_exponent_huge", CS_BGR32, 8000, 25, 100, 1000, kExponent},
                    ConstructionCase{"doppler_fewer_samples_than_frames", CS_BGR32, 20, 25, 100, 10, kSpf},
                    ConstructionCase{"pulse_fewer_samples_than_frames", CS_BGR32, 20, 25, -1, 10, nullptr}),
    [](const auto& info) { return info.param.name; });

TEST(Construction, FftSizeFollowsTheExponent) {
  VideoInfo vi = test_support::rgb32_info(64, 48, 25, 1, 10, 44100, SAMPLE_INT16, 1, 0);
  host::ScriptEnvironment env;
  TelemetryOverlay f(new test_support::MemoryClip(vi, {}, {}), 128, 100, 20, &env);
  EXPECT_EQ(f.fft_size, 1 << 20);
  EXPECT_EQ(f.ref_bin, 100);
  // A frame has 44100 / 25 = 1764 samples, so the window must span many frames to exceed 1048576
  // transform points.
  EXPECT_GT(f.window_len, f.fft_size);
}

// One frame lasts 1000 seconds here, so it holds 2000000000 * 1000 = 2 * 10^12 samples, far beyond
// 32 bits.
TEST(Construction, AbsurdAudioRateIsRefusedNotWrapped) {
  VideoInfo vi = test_support::rgb32_info(64, 48, 1, 1000, 10, 2000000000, SAMPLE_INT16, 8, 0);
  host::ScriptEnvironment env;
  EXPECT_THROW(TelemetryOverlay(new test_support::MemoryClip(vi, {}, {}), 128, -1, 10, &env), AvisynthError);
}

}  // namespace

namespace {

TEST(Construction, FrameTooLargeForTheTextOverlayIsRefused) {
  VideoInfo small = test_support::rgb32_info(16, 16, 25, 1, 10, 8000, SAMPLE_INT16, 1, 0);
  VideoInfo huge = small;
  huge.width = 100000;
  huge.height = 100000;  // a 10 GB text surface
  host::ScriptEnvironment env;
  try {
    // The picture comes from the 16 by 16 description, so only the clip's stated size is huge.
    TelemetryOverlay f(new test_support::MemoryClip(huge, {test_support::pattern_frame(small, 0)}, {}), 128, -1, 10, &env);
    FAIL() << "built";
  } catch (const AvisynthError& e) {
    EXPECT_STREQ(e.what(), "Quorvane: cannot make the text overlay (frame too large, or no font found)");
  }
}

}  // namespace
