/*
 * Checks how one frame rate is picked from a stream's average and base rates. Each case fills both
 * fields of a bare stream, with no file opened, and compares the result.
 */
#include "media/frame_rate.h"

#include <gtest/gtest.h>

namespace {

struct RateCase {
  AVRational avg;
  AVRational base;
  AVRational expected;
};

class FrameRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(FrameRate, OneRuleForEveryStream) {
  AVFormatContext* format = avformat_alloc_context();
  ASSERT_NE(format, nullptr);
  AVStream* stream = avformat_new_stream(format, nullptr);
  ASSERT_NE(stream, nullptr);
  stream->avg_frame_rate = GetParam().avg;
  stream->r_frame_rate = GetParam().base;
  const AVRational rate = media::stream_frame_rate(stream);
  // Numerator and denominator are compared apart, so an equal fraction in other terms would fail.
  EXPECT_EQ(rate.num, GetParam().expected.num);
  EXPECT_EQ(rate.den, GetParam().expected.den);
  avformat_free_context(format);
}

// An unset rate has a zero numerator: with no average the base 50 is taken, with no base the
// average 30 stays, and with neither the answer is 25.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameRate,
    ::testing::Values(RateCase{{25, 1}, {25, 1}, {25, 1}},
                      // A rounded duration: the base rate is the exact one.
                      RateCase{{2997000, 100000}, {30000, 1001}, {30000, 1001}},
                      // Variable rate: the average is what plays.
                      RateCase{{24, 1}, {60, 1}, {24, 1}},
                      RateCase{{0, 0}, {50, 1}, {50, 1}},
                      RateCase{{30, 1}, {0, 1}, {30, 1}},
                      RateCase{{0, 1}, {0, 0}, {25, 1}}));

}  // namespace
