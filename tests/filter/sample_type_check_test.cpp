// A clip's sample type must be exactly one of the five the host defines: a
// type with several bits (or none) would pass the converter unconverted and
// leave the window without a sample size.
#include <gtest/gtest.h>

#include <string>

#include "filter/telemetry_overlay.h"
#include "tests/support/memory_clip.h"
#include "host/script_environment.h"

using namespace filter;

namespace {

struct SampleTypeCase {
  const char* name;
  int sample_type;
  bool builds;
};

class SampleTypeCheck : public testing::TestWithParam<SampleTypeCase> {};

TEST_P(SampleTypeCheck, OnlyTheFiveSingleTypesBuild) {
  const SampleTypeCase& c = GetParam();
  for (int ref_bin : {-1, 100}) {
    VideoInfo vi = test_support::rgb32_info(32, 24, 25, 1, 10, 8000, c.sample_type, 2, 8000);
    // Enough bytes for the widest sample, so an accepted type reads real data.
    PClip clip = new test_support::MemoryClip(vi, {}, std::vector<uint8_t>(8000 * 2 * 4, 0x40));
    host::ScriptEnvironment env;
    try {
      PClip f = new TelemetryOverlay(clip, 0, ref_bin, 10, &env);
      EXPECT_TRUE(c.builds) << "built with sample type " << c.sample_type;
      for (int n : {0, 1, 2, 9}) EXPECT_TRUE(f->GetFrame(n, &env));
    } catch (const AvisynthError& e) {
      EXPECT_FALSE(c.builds) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("Quorvane: ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find("sample type"), std::string::npos) << e.what();
    }
    EXPECT_EQ(clip->RefCount(), 1) << "a failed construction must release what it built";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleTypeCheck,
                         testing::Values(SampleTypeCase{"int8", SAMPLE_INT8, true},
                                         SampleTypeCase{"int16", SAMPLE_INT16, true},
                                         SampleTypeCase{"int24", SAMPLE_INT24, true},
                                         SampleTypeCase{"int32", SAMPLE_INT32, true},
                                         SampleTypeCase{"float", SAMPLE_FLOAT, true},
                                         SampleTypeCase{"int16_and_float", SAMPLE_INT16 | SAMPLE_FLOAT, false},
                                         SampleTypeCase{"int8_and_int16", SAMPLE_INT8 | SAMPLE_INT16, false},
                                         SampleTypeCase{"int24_and_int32", SAMPLE_INT24 | SAMPLE_INT32, false},
                                         SampleTypeCase{"none", 0, false},
                                         SampleTypeCase{"unknown_bit", 32, false},
                                         SampleTypeCase{"all_bits", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The order of the checks stays: video format first, then audio, then its type.
TEST(SampleTypeCheck, ComesAfterTheFormatAndAudioChecks) {
  host::ScriptEnvironment env;
  VideoInfo yuy2 = test_support::rgb32_info(32, 24, 25, 1, 10, 8000, SAMPLE_INT16 | SAMPLE_FLOAT, 1, 8000);
  yuy2.pixel_type = CS_YUY2;
  EXPECT_THROW(
      {
        try {
          TelemetryOverlay(new test_support::MemoryClip(yuy2, {}, {}), 0, -1, 10, &env);
        } catch (const AvisynthError& e) {
          EXPECT_STREQ(e.what(), "Quorvane: Only RGB32 video is supported at the moment.");
          throw;
        }
      },
      AvisynthError);
}

}  // namespace
