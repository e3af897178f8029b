/*
 * Checks how source audio of each sample type becomes 16-bit, both through the filter's GetAudio
 * and through the converter alone. Cases hold raw input bytes, which a MemoryClip serves, and the
 * exact samples expected back. A converted value is scaled to the 16-bit range, gets 0.5 added and
 * is truncated toward zero, with saturation at both ends; the filter leaves 8-bit audio as it is.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "filter/sample_type_converter.h"
#include "filter/telemetry_overlay.h"
#include "tests/support/memory_clip.h"
#include "host/script_environment.h"

using namespace filter;

namespace {

template <class T>
std::vector<uint8_t> bytes_of(const std::vector<T>& v) {
  std::vector<uint8_t> out(v.size() * sizeof(T));
  std::memcpy(out.data(), v.data(), out.size());
  return out;
}

// Packs the low three bytes of each value, lowest first; the unsigned cast keeps the two's
// complement bits. For example -384 is 0xFFFFFE80 and becomes 80 FE FF.
std::vector<uint8_t> int24_bytes(const std::vector<int32_t>& v) {
  std::vector<uint8_t> out;
  for (int32_t s : v) {
    auto u = static_cast<uint32_t>(s);
    out.insert(out.end(), {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16)});
  }
  return out;
}

struct ConversionCase {
  const char* name;
  int sample_type;
  std::vector<uint8_t> input;     // one channel
  std::vector<int16_t> expected;  // what the filter's audio delivers
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

// Every type goes through the filter's own audio, as the host would read it.
TEST_P(Conversion, FilterAudioIsSixteenBit) {
  const ConversionCase& c = GetParam();
  // The sample count comes from the expected list, so the 8-bit case needs three entries there
  // although their values are not compared.
  const int64_t n = static_cast<int64_t>(c.expected.size());
  VideoInfo vi = test_support::rgb32_info(16, 16, 25, 1, 10, 8000, c.sample_type, 1, n);
  host::ScriptEnvironment env;
  PClip f = new TelemetryOverlay(new test_support::MemoryClip(vi, {test_support::pattern_frame(vi, 0)}, c.input), 128, -1, 10, &env);
  const bool passes_through = c.sample_type == SAMPLE_INT8;
  EXPECT_EQ(f->GetVideoInfo().sample_type, passes_through ? SAMPLE_INT8 : SAMPLE_INT16);
  if (passes_through) return;
  std::vector<int16_t> got(c.expected.size());
  f->GetAudio(got.data(), 0, n, &env);
  EXPECT_EQ(got, c.expected);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Float -0.5 scales to -16384, and adding 0.5 gives -16383.5, hence -16383. The negative limit is
// not rounded: -1.0 gives -32768, where the rounding alone would give -32767. NaN is expected at
// that limit too.
INSTANTIATE_TEST_SUITE_P(
    Types, Conversion,
    testing::Values(
        ConversionCase{"int8_passes_through", SAMPLE_INT8, {0, 128, 255}, {0, 0, 0}},
        ConversionCase{"int16_passes_through", SAMPLE_INT16, bytes_of<int16_t>({-32768, 5, 32767}), {-32768, 5, 32767}},
        ConversionCase{"float", SAMPLE_FLOAT, bytes_of<float>({1.0f, -1.0f, 0.5f, -0.5f, 2.0f, kNaN, -0.25f}),
                       {32767, -32768, 16384, -16383, 32767, -32768, -8191}},
        ConversionCase{"int32", SAMPLE_INT32, bytes_of<int32_t>({65536, -65536, -98304, 2147483647, INT32_MIN}),
                       {1, 0, -1, 32767, -32768}},
        // 24-bit is converted for real: v * 2^-23, then the 16-bit rule.
        ConversionCase{"int24", SAMPLE_INT24, int24_bytes({256, -256, -384, 8388607, -8388608, 0}),
                       {1, 0, -1, 32767, -32768, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(Conversion, RoundingOfNegativeHalves) {
  // x + 0.5 truncated toward zero: -0.5 -> 0, -1.5 -> -1, 0.5 -> 1.
  EXPECT_EQ(float_to_int16(-0.5f / 32768), 0);
  EXPECT_EQ(float_to_int16(-1.5f / 32768), -1);
  EXPECT_EQ(float_to_int16(0.5f / 32768), 1);
  // Infinities must saturate first, because converting an out-of-range float to an integer is
  // undefined in C++.
  EXPECT_EQ(float_to_int16(-std::numeric_limits<float>::infinity()), -32768);
  EXPECT_EQ(float_to_int16(std::numeric_limits<float>::infinity()), 32767);
}

// The byte is centred on 128 and divided by 128, so 255 gives 127 / 128, which a float holds
// exactly.
TEST(Conversion, EightBitSourceToFloat) {
  const uint8_t b[] = {0, 128, 255};
  EXPECT_EQ(sample_to_float(SAMPLE_INT8, &b[0]), -1.0f);
  EXPECT_EQ(sample_to_float(SAMPLE_INT8, &b[1]), 0.0f);
  EXPECT_EQ(sample_to_float(SAMPLE_INT8, &b[2]), 127 * 0.0078125f);
}

TEST(Conversion, StereoFloatIsInterleavedAndBuffersGrow) {
  // Two channels; a second, longer request must not read past the buffers.
  std::vector<float> samples;
  // i / 256 times 32768 is i * 128, so the expected values are exact, and 199 / 256 stays below
  // saturation.
  for (int i = 0; i < 200; ++i) samples.insert(samples.end(), {i / 256.0f, -i / 256.0f});
  VideoInfo vi = test_support::rgb32_info(16, 16, 25, 1, 10, 8000, SAMPLE_FLOAT, 2, 200);
  host::ScriptEnvironment env;
  PClip c = SampleTypeConverter::Create(new test_support::MemoryClip(vi, {}, bytes_of(samples)), SAMPLE_INT8 | SAMPLE_INT16,
                                        SAMPLE_INT16);
  for (int64_t count : {10, 150, 40}) {
    std::vector<int16_t> got(static_cast<size_t>(count * 2));
    // Starting at 5 keeps each right sample below zero; a zero would give 0 and not the x + 1
    // expected below.
    c->GetAudio(got.data(), 5, count, &env);
    for (int64_t i = 0; i < count; ++i) {
      ASSERT_EQ(got[2 * i], (5 + i) * 128) << count << " " << i;
      // A whole negative x gives x + 1: x + 0.5 truncates toward zero.
      ASSERT_EQ(got[2 * i + 1], -(5 + i) * 128 + 1) << count << " " << i;
    }
  }
}

// Create hands back the very clip it was given in both cases: the silent one although float is not
// accepted, the 16-bit one because its type is in the accepted mask.
TEST(Conversion, NoConverterWithoutAudioOrForAcceptedTypes) {
  VideoInfo vi = test_support::rgb32_info(16, 16, 25, 1, 10, 0, SAMPLE_FLOAT, 1, 0);
  PClip silent = new test_support::MemoryClip(vi, {}, {});
  EXPECT_EQ(SampleTypeConverter::Create(silent, SAMPLE_INT16, SAMPLE_INT16), silent);
  vi = test_support::rgb32_info(16, 16, 25, 1, 10, 8000, SAMPLE_INT16, 1, 0);
  PClip s16 = new test_support::MemoryClip(vi, {}, {});
  EXPECT_EQ(SampleTypeConverter::Create(s16, SAMPLE_INT8 | SAMPLE_INT16, SAMPLE_INT16), s16);
}

}  // namespace
