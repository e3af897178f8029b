/*
 * Checks the synthetic clip as a host sees it, through GetVideoInfo, GetFrame and GetAudio, and
 * then end to end. The first tests compare format, sound and pictures with the flight parameters
 * and with the clip's own audio generator. The last one puts the telemetry filter on top of the
 * clip, so that the pulse widths written into the audio have to come back out of the filter's
 * window and decoder.
 */
#include "synth/synth_clip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter/telemetry_overlay.h"
#include "host/script_environment.h"
#include "synth/test_picture.h"

using namespace filter;
using namespace telemetry;

namespace {

// 4 s at 25 frames per second make 100 frames, so 99 is the last frame number, which the frame
// test relies on.
synth::FlightParams small_flight(int32_t sample_type = SAMPLE_INT16) {
  synth::FlightParams p;
  p.width = 320;
  p.height = 240;
  p.fps_numerator = 25;
  p.seconds = 4.0;
  p.audio.rate = 44100;
  p.audio.sample_type = sample_type;
  return p;
}

TEST(SynthClip, FormatFollowsTheParameters) {
  synth::FlightParams p = small_flight();
  p.fps_numerator = 30000;
  p.fps_denominator = 1001;
  p.audio.channels = 1;
  p.audio.sample_type = SAMPLE_FLOAT;
  PClip clip = new synth::SynthClip(p);
  const VideoInfo& vi = clip->GetVideoInfo();
  EXPECT_EQ(vi.width, 320);
  EXPECT_EQ(vi.height, 240);
  EXPECT_TRUE(vi.IsRGB32());
  EXPECT_EQ(vi.num_frames, 119);  // 4 s at 29.97 frames per second
  // The audio length follows the whole frames, not the 4 seconds: the quotient truncates to 175104
  // samples, where 4 s would be 176400. The product is above 5 * 10^9, hence the 64-bit first
  // factor.
  EXPECT_EQ(vi.num_audio_samples, int64_t{119} * 44100 * 1001 / 30000);
  EXPECT_EQ(vi.audio_samples_per_second, 44100);
  EXPECT_EQ(vi.sample_type, SAMPLE_FLOAT);
  EXPECT_EQ(vi.nchannels, 1);
}

TEST(SynthClip, AudioOutsideTheClipIsSilenceAndInsideIsTheFlight) {
  PClip clip = new synth::SynthClip(small_flight(SAMPLE_INT8));
  auto& synth_clip = static_cast<synth::SynthClip&>(*clip);
  const int64_t total = clip->GetVideoInfo().num_audio_samples;
  host::ScriptEnvironment env;
  for (int64_t start : {int64_t{-300}, total - 200, int64_t{1000}}) {
    // Silence in 8-bit samples is the midpoint 128. The buffer got starts at 0 instead, so silence
    // that GetAudio fails to write shows up as a difference.
    std::vector<uint8_t> got(1000 * 2), want(1000 * 2, 128);
    clip->GetAudio(got.data(), start, 1000, &env);
    const int64_t lo = std::max<int64_t>(start, 0), hi = std::min<int64_t>(start + 1000, total);
    // For start -300, lo is 0 and hi is 700: 700 samples go in behind 600 bytes of silence, 300
    // samples of two one-byte channels. Near the end, 200 samples come first and 800 stay silent.
    synth_clip.audio().fill(lo, hi - lo, want.data() + 2 * (lo - start));
    EXPECT_EQ(got, want) << start;
  }
}

TEST(SynthClip, FramesAreDeterministicAndCarryTheirNumber) {
  PClip clip = new synth::SynthClip(small_flight());
  host::ScriptEnvironment env;
  auto bytes = [&](int n) {
    PVideoFrame f = clip->GetFrame(n, &env);
    EXPECT_EQ(synth::read_frame_counter(f->GetReadPtr(), f->GetPitch(), 320, 240), std::min(n, 99));
    std::vector<uint8_t> out;
    for (int r = 0; r < f->GetHeight(); ++r) {
      const uint8_t* row = f->GetReadPtr() + static_cast<int64_t>(r) * f->GetPitch();
      out.insert(out.end(), row, row + f->GetRowSize());
    }
    return out;
  };
  EXPECT_EQ(bytes(37), bytes(37));
  EXPECT_NE(bytes(37), bytes(38));
  // Past the end the last frame is repeated, as hosts clamp.
  EXPECT_EQ(bytes(1000), bytes(99));
}

TEST(SynthClip, StillPictureHandsOutOneSharedFrame) {
  synth::FlightParams p = small_flight();
  p.still_picture = true;
  PClip clip = new synth::SynthClip(p);
  host::ScriptEnvironment env;
  PVideoFrame a = clip->GetFrame(3, &env), b = clip->GetFrame(50, &env);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_FALSE(a->IsWritable());
}

// Through the filter's own window, conversion and decoder: every frame from
// the window lead on decodes the widths the synth wrote, in every sample type.
TEST(SynthClip, FilterDecodesTheWrittenWidthsInEverySampleType) {
  for (int32_t type : {SAMPLE_INT8, SAMPLE_INT16, SAMPLE_INT32, SAMPLE_FLOAT}) {
    for (int32_t rate : {44100, 48000}) {
      synth::FlightParams p = small_flight(type);
      p.audio.rate = rate;
      p.audio.pulse.level = 0.9;
      // The raw pointer gives access to audio(); clip holds the reference that keeps the object
      // alive.
      auto* synth_clip = new synth::SynthClip(p);
      PClip clip = synth_clip;
      host::ScriptEnvironment env;
      TelemetryOverlay filter(clip, 0, -1, 10, &env);
      const synth::PulseTrain& train = synth_clip->audio().train();
      const double us = 1e6 / rate;
      const int32_t tolerance = type == SAMPLE_INT8 ? 2 : 1;
      for (int32_t n = filter.window_lead; n < clip->GetVideoInfo().num_frames; ++n) {
        // Fills filter.channels for frame n, so it has to run before the checks below.
        filter.fetch_window(n, &env);
        const int64_t start = filter.window_start(n);
        // Asks the generator which pulse frame a decoder should report for the times of the
        // window's first and last sample.
        const int64_t f = train.decoded_frame(static_cast<double>(start) * us,
                                              static_cast<double>(start + filter.window_len - 1) * us);
        ASSERT_GE(f, 0);
        ASSERT_EQ(filter.channels.channel_count, 8) << "type " << type << " frame " << n;
        for (int32_t k = 1; k <= 8; ++k) {
          // Decoded values are offsets from the neutral width, so it is added back before
          // comparing microseconds.
          EXPECT_NEAR(filter.channels.value[k] + kNeutralPulseUs, train.width_us(f, k), tolerance)
              << "type " << type << " rate " << rate << " frame " << n << " channel " << k;
        }
      }
    }
  }
}

}  // namespace
