/*
 * Checks the audio that FlightAudio synthesises, by filling buffers and comparing samples across
 * types, channels and positions. A pulse train takes the first channel and a tone the others; with
 * the train off, the tone is on every channel. samples_of and stereo set up most cases, while the
 * last test calls store_sample directly to pin the clipping limits.
 */
#include "synth/flight_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Returns interleaved samples, count times channels of them. T must have the size of the
// configured sample type, because fill receives an untyped pointer and cannot check it.
template <class T>
std::vector<T> samples_of(const synth::FlightAudio& audio, int64_t first, int64_t count) {
  std::vector<T> out(static_cast<size_t>(count * audio.params().channels));
  audio.fill(first, count, out.data());
  return out;
}

synth::AudioParams stereo(int32_t sample_type, double tone_hz) {
  synth::AudioParams p;
  p.sample_type = sample_type;
  p.channels = 2;
  p.tone.frequency_hz = tone_hz;
  return p;
}

TEST(FlightAudio, FourSampleTypesCarryTheSameSignal) {
  const int64_t first = 12345, count = 4000;
  const auto s16 = samples_of<int16_t>(synth::FlightAudio(stereo(SAMPLE_INT16, 1000.0)), first, count);
  const auto s32 = samples_of<int32_t>(synth::FlightAudio(stereo(SAMPLE_INT32, 1000.0)), first, count);
  const auto flt = samples_of<float>(synth::FlightAudio(stereo(SAMPLE_FLOAT, 1000.0)), first, count);
  const auto u8 = samples_of<uint8_t>(synth::FlightAudio(stereo(SAMPLE_INT8, 1000.0)), first, count);
  for (size_t i = 0; i < s16.size(); ++i) {
    const double v = s16[i] / 32767.0;
    // One 16-bit step of tolerance covers the rounding already present in the reference v; the
    // 8-bit check below needs one of its own, coarser steps.
    ASSERT_NEAR(s32[i] / 2147483647.0, v, 1.0 / 32767) << i;
    ASSERT_NEAR(flt[i], v, 1.0 / 32767) << i;
    ASSERT_NEAR((u8[i] - 128) / 127.0, v, 1.0 / 127) << i;
  }
}

TEST(FlightAudio, TrainOnTheFirstChannelToneOnTheOthers) {
  synth::AudioParams p = stereo(SAMPLE_INT16, 1000.0);
  p.channels = 3;
  const synth::FlightAudio audio(p);
  const auto s = samples_of<int16_t>(audio, 0, 48000);
  int16_t lo = 0, hi = 0;
  // Steps over whole sample frames of three: s[i] is the train, the next two are the tone and must
  // be identical.
  for (size_t i = 0; i < s.size(); i += 3) {
    lo = std::min(lo, s[i]);
    hi = std::max(hi, s[i]);
    ASSERT_EQ(s[i + 1], s[i + 2]);
  }
  // The train swings between offset ± level / 2 and nothing else.
  EXPECT_EQ(lo, static_cast<int16_t>(std::lround(-0.25 * 32767)));
  EXPECT_EQ(hi, static_cast<int16_t>(std::lround(0.25 * 32767)));
  // A 1 kHz tone at 48 kHz repeats every 48 samples.
  EXPECT_NEAR(s[3 * 12 + 1], 0.5 * 32767, 1.0);
  // Sample frame 60 is 48 + 12, a quarter cycle into the second period, where the sine peaks
  // again.
  EXPECT_NEAR(s[3 * 60 + 1], 0.5 * 32767, 1.0);
}

TEST(FlightAudio, WithoutATrainTheToneIsOnEveryChannelAndWithNeitherThereIsSilence) {
  synth::AudioParams p = stereo(SAMPLE_INT16, 440.0);
  p.pulse.channels = 0;
  const auto tone = samples_of<int16_t>(synth::FlightAudio(p), 0, 1000);
  for (size_t i = 0; i < tone.size(); i += 2) ASSERT_EQ(tone[i], tone[i + 1]);
  // Equal channels could also both be silent, so one sample away from a zero crossing must be
  // non-zero.
  EXPECT_NE(tone[20], 0);

  // The train is still off from above, so clearing the frequency leaves no signal. Eight-bit
  // silence is 128, which also proves that fill wrote over the zero-initialised buffer.
  p.tone.frequency_hz = 0.0;
  p.sample_type = SAMPLE_INT8;
  for (uint8_t b : samples_of<uint8_t>(synth::FlightAudio(p), 0, 1000)) ASSERT_EQ(b, 128);
}

TEST(FlightAudio, AnyStretchIsTheSameBytesAsTheWhole) {
  const synth::FlightAudio audio(stereo(SAMPLE_FLOAT, 3000.0));
  const auto whole = samples_of<float>(audio, 0, 30000);
  for (int64_t first : {1, 4095, 4096, 17001}) {
    const auto part = samples_of<float>(audio, first, 9000);
    // A byte comparison leaves no tolerance, so each value must depend on its absolute position
    // and not on where filling began. The factor 2 skips stereo pairs.
    ASSERT_EQ(std::memcmp(part.data(), whole.data() + 2 * first, part.size() * sizeof(float)), 0) << first;
  }
}

TEST(FlightAudio, ValuesBeyondFullScaleClip) {
  int16_t s = 0;
  synth::store_sample(1.7, SAMPLE_INT16, &s);
  EXPECT_EQ(s, 32767);
  synth::store_sample(-3.0, SAMPLE_INT16, &s);
  // The range is symmetric, so the lower limit is -32767 and not -32768; in 8 bits -1.0 likewise
  // becomes 128 - 127 = 1.
  EXPECT_EQ(s, -32767);
  uint8_t b = 0;
  synth::store_sample(-1.0, SAMPLE_INT8, &b);
  EXPECT_EQ(b, 1);
  int32_t w = 0;
  synth::store_sample(1.0, SAMPLE_INT32, &w);
  EXPECT_EQ(w, 2147483647);
}

}  // namespace
