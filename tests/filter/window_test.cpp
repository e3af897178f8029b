/*
 * Checks how TelemetryOverlay turns a clip's sample rate, frame rate and mode into an audio
 * window, and how that window is loaded and read. The tests build a filter over an in-memory clip
 * and inspect its fields directly. window_start maps a video frame to its first sample frame,
 * read_window or fetch_window loads the bytes from there, and read_sample indexes into what was
 * loaded, so a load must come before a read. In these cases ref_bin -1 gives the pulse window and
 * 100 the Doppler window, whose length also depends on the transform exponent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filter/telemetry_overlay.h"
#include "tests/support/memory_clip.h"
#include "host/script_environment.h"

using namespace filter;

namespace {

// Audio left empty becomes zero bytes for the whole declared length; bytes passed in are used as
// they are, so the caller sizes them for samples, channels and sample type. Zero bytes are silence
// only for the signed and float types, since 8-bit silence is 128.
PClip clip_with_audio(int rate, int fps_num, int fps_den, int sample_type, int nchannels, int64_t samples,
                      std::vector<uint8_t> audio = {}) {
  VideoInfo vi = test_support::rgb32_info(32, 16, fps_num, fps_den, 100, rate, sample_type, nchannels, samples);
  if (audio.empty()) audio.assign(static_cast<size_t>(samples * nchannels * bytes_per_sample(sample_type)), 0);
  return new test_support::MemoryClip(vi, {test_support::pattern_frame(vi, 1)}, std::move(audio));
}

struct WindowCase {
  const char* name;
  int rate, fps_num, fps_den;
  int ref_bin, exponent;
  int32_t window_len, window_lead;
  // The listed frames are at window_lead or later, so no expected start is negative.
  std::vector<std::pair<int32_t, int64_t>> starts;  // frame, first sample frame
};

class WindowSizing : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowSizing, LengthLeadAndStarts) {
  const WindowCase& c = GetParam();
  host::ScriptEnvironment env;
  TelemetryOverlay f(clip_with_audio(c.rate, c.fps_num, c.fps_den, SAMPLE_INT16, 1, 48000), 128, c.ref_bin,
                     c.exponent, &env);
  EXPECT_EQ(f.window_len, c.window_len);
  EXPECT_EQ(f.window_lead, c.window_lead);
  EXPECT_EQ(f.window.size(), static_cast<size_t>(c.window_len) * 2);
  for (auto [n, start] : c.starts) EXPECT_EQ(f.window_start(n), start) << "frame " << n;
}

// A length is whole frames times the truncated samples per frame, while a start is (frame - lead)
// * rate / fps, truncated once at the end. At 30000/1001 fps a frame lasts 1601.6 samples: 4096
// points need 3 * 1601 = 4803, yet frame 4 with lead 1 starts at 4804. A pulse window at 60 fps
// needs 3168 + 2 samples, hence four frames of 800. The late start does not fit a signed 32-bit
// integer.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSizing,
    testing::Values(
        WindowCase{"pulse_44100_at_25", 44100, 25, 1, -1, 10, 3528, 1, {{1, 0}, {2, 1764}, {3, 3528}}},
        WindowCase{"doppler_48000_ntsc_exp12", 48000, 30000, 1001, 100, 12, 4803, 1, {{2, 1601}, {3, 3203}, {4, 4804}}},
        WindowCase{"doppler_spf_above_fft", 44100, 25, 1, 100, 10, 1764, 0, {{0, 0}, {1, 1764}}},
        // Above about 30 fps two frames cannot hold a whole pulse frame and its
        // gap (66 ms and two samples): the window takes whole frames until they do.
        WindowCase{"pulse_48000_at_60", 48000, 60, 1, -1, 10, 3200, 3, {{3, 0}, {4, 800}}},
        WindowCase{"pulse_44100_at_240", 44100, 240, 1, -1, 10, 2928, 15, {{15, 0}, {16, 183}, {17, 367}}},
        WindowCase{"pulse_48000_at_30", 48000, 30, 1, -1, 10, 3200, 1, {{1, 0}, {2, 1600}}},
        // Far into a long clip the start is still the exact truncated quotient.
        WindowCase{"pulse_late_frame", 48000, 30000, 1001, -1, 10, 3202, 1, {{2000000, 3203198398}}}),
    [](const auto& info) { return info.param.name; });

TEST(Window, FpsTooHighForAudioGivesEmptyPulseWindow) {
  host::ScriptEnvironment env;
  // 10 / 25 truncates to 0 samples per frame, so no number of whole frames reaches the pulse
  // length; construction must still finish.
  TelemetryOverlay f(clip_with_audio(10, 25, 1, SAMPLE_INT16, 1, 100), 128, -1, 10, &env);
  EXPECT_EQ(f.window_len, 0);
}

TEST(Window, ReadSampleTakesTheFirstChannelOfStereo) {
  // Left channel counts up, right channel is a constant that must never show.
  std::vector<uint8_t> audio(4 * 8000);
  for (int i = 0; i < 8000; ++i) {
    int16_t lr[2] = {static_cast<int16_t>(i - 4000), 12345};
    std::memcpy(&audio[4 * i], lr, 4);
  }
  host::ScriptEnvironment env;
  TelemetryOverlay f(clip_with_audio(8000, 25, 1, SAMPLE_INT16, 2, 8000, audio), 128, -1, 10, &env);
  EXPECT_EQ(f.sample_frame_bytes, 4);
  f.read_window(3, &env);  // starts at 2 * 320
  EXPECT_EQ(f.read_sample(0), 640 - 4000);
  // The window is two frames of 320, so 639 is its last index.
  EXPECT_EQ(f.read_sample(639), 1279 - 4000);
}

TEST(Window, EightBitReadsUnsignedMinus128) {
  std::vector<uint8_t> audio = {0, 128, 255, 1};
  audio.resize(8000, 128);
  host::ScriptEnvironment env;
  TelemetryOverlay f(clip_with_audio(8000, 25, 1, SAMPLE_INT8, 1, 8000, audio), 128, -1, 10, &env);
  EXPECT_EQ(f.sample_frame_bytes, 1);
  EXPECT_EQ(f.GetVideoInfo().sample_type, SAMPLE_INT8);  // no converter
  // Frame 1 equals the lead, so the window opens at sample 0, on the four chosen bytes.
  f.read_window(1, &env);
  EXPECT_EQ(f.read_sample(0), -128);
  EXPECT_EQ(f.read_sample(1), 0);
  EXPECT_EQ(f.read_sample(2), 127);
  EXPECT_EQ(f.read_sample(3), -127);
}

TEST(Window, AudioPastTheClipReadsAsSilence) {
  for (int type : {SAMPLE_INT8, SAMPLE_INT16, SAMPLE_FLOAT}) {
    std::vector<uint8_t> audio(static_cast<size_t>(400 * bytes_per_sample(type)), 0x7f);  // loud, nonzero
    host::ScriptEnvironment env;
    TelemetryOverlay f(clip_with_audio(8000, 25, 1, type, 1, 400, audio), 128, -1, 10, &env);
    f.read_window(2, &env);  // samples 320..959, of which 400.. lie past the end
    EXPECT_NE(f.read_sample(0), 0) << type;
    // Index 80 is 400 - 320, the first sample past the clip. In the 8-bit case the padding has to
    // be 128, because a zero byte would read as -128.
    for (int i = 80; i < f.window_len; ++i) ASSERT_EQ(f.read_sample(i), 0) << "type " << type << " sample " << i;
  }
}

TEST(Window, RepeatedFrameFetchesOnce) {
  host::ScriptEnvironment env;
  auto* source = new test_support::MemoryClip(test_support::rgb32_info(32, 16, 25, 1, 100, 8000, SAMPLE_INT16, 1, 80000),
                                      {}, std::vector<uint8_t>(160000));
  PClip keep(source);
  TelemetryOverlay f(keep, 128, -1, 10, &env);
  for (int n : {5, 5}) f.fetch_window(n, &env);
  EXPECT_EQ(source->get_audio_calls, 1);
  // Only one window is remembered: frame 6 replaces frame 5, so going back to 5 fetches again,
  // making 1 + 2 calls.
  for (int n : {6, 5}) f.fetch_window(n, &env);
  EXPECT_EQ(source->get_audio_calls, 3);
  EXPECT_EQ(f.last_frame, 5);
}

TEST(Window, ChannelTableStartsAsDocumented) {
  host::ScriptEnvironment env;
  TelemetryOverlay f(clip_with_audio(8000, 25, 1, SAMPLE_INT16, 1, 800), 0, -1, 10, &env);
  EXPECT_EQ(f.channels.channel_count, 8);
  EXPECT_EQ(f.text_enabled, 0);
  EXPECT_EQ(f.layout_done, 0);
  EXPECT_EQ(f.last_frame, -1);
  EXPECT_EQ(f.peak_bin, -1);
  // Slots 1 to 12 are checked although channel_count is 8. min starts above max, which marks a
  // range that has seen no value.
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(f.channels.value[k], 0);
    EXPECT_EQ(f.channels.neutral[k], 1520);
    EXPECT_EQ(f.channels.min[k], INT32_MAX);
    EXPECT_EQ(f.channels.max[k], INT32_MIN);
  }
}

}  // namespace

namespace {

// The decoder's 32-bit nanosecond clock bounds the window: two frames at
// 1 fps fit, slower rates are refused at creation, before any window is
// made (a file claiming a frame every 1000 s took a gigabyte). In Doppler
// mode one frame's audio is what follows the frame period.
TEST(Window, FramePeriodsPastTheClockAreRefused) {
  struct Case {
    int fps_num, fps_den, ref_bin;
    bool refused;
  };
  // Pulse mode spans two frames: 2 s at 1 fps passes, 2.22 s at 9/10 fps does not. In Doppler mode
  // 1024 points fit inside one frame, so 1/2 fps gives 2 s and passes, while 1/3 fps gives 3 s.
  const Case cases[] = {
      {1, 1, -1, false},    {9, 10, -1, true},  {1, 1000, -1, true}, {1, 5000, -1, true},
      {1, 2, 100, false},   {1, 3, 100, true},  {1, 1000, 100, true},
  };
  for (const Case& c : cases) {
    host::ScriptEnvironment env;
    const std::string what = std::to_string(c.fps_num) + "/" + std::to_string(c.fps_den) + " fps, ref_bin " +
                             std::to_string(c.ref_bin);
    try {
      TelemetryOverlay f(clip_with_audio(48000, c.fps_num, c.fps_den, SAMPLE_INT16, 2, 4800), 128, c.ref_bin, 10,
                         &env);
      // Reached only when construction did not throw, so together with the catch block both
      // outcomes are checked.
      EXPECT_FALSE(c.refused) << what << ": window of " << f.window_len;
    } catch (const AvisynthError& e) {
      EXPECT_TRUE(c.refused) << what << ": " << e.what();
      EXPECT_STREQ(e.what(), "Quorvane: frame rate too low: the audio window would span more than 2.1 seconds")
          << what;
    }
  }
}

}  // namespace
