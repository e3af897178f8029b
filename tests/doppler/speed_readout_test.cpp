/*
 * Pins the whole-number speed that doppler_speed derives from a reference bin and a peak bin:
 * fractions are cut toward zero and results too large for 32 bits stop at the nearest limit.
 */
#include "doppler/speed_readout.h"

#include <gtest/gtest.h>

#include <climits>

using namespace doppler;

namespace {

struct SpeedCase {
  int32_t ref_bin, peak, speed;
};

TEST(DopplerSpeed, TruncatesTowardZero) {
  // The rows with a nonzero peak fit 337 * (1 - ref_bin / peak): 100 and 110 give 30.64, hence 30.
  // A peak of 0 would divide by zero, so it yields 0.
  const SpeedCase cases[] = {
      {100, 110, 30},                                 // 30.64
      {100, 90, -37},                                 // -37.44, not -38
      {100, 80, -84},                                 // -84.25
      {100, 100, 0},    {100, 119, 53},               // the top of the range
      {100, 0, 0},                                    // no peak: no speed
      {-5, 0, 0},       {0, 7, 337},    {1, 2, 168},  // 168.5
      {100, -1, 34037},                               // not reachable from the search, still defined
  };
  for (const SpeedCase& c : cases) EXPECT_EQ(doppler_speed(c.ref_bin, c.peak), c.speed) << c.ref_bin << "/" << c.peak;
}

TEST(DopplerSpeed, SaturatesInsteadOfOverflowing) {
  // The magnitude is about 337 * 2^31, so only the sign decides which limit is returned; a peak of
  // -1 flips it.
  EXPECT_EQ(doppler_speed(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(doppler_speed(INT32_MIN, 1), INT32_MAX);
  EXPECT_EQ(doppler_speed(INT32_MIN, -1), INT32_MIN);
}

}  // namespace
