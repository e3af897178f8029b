/*
 * Pins the readout's start column: 32 for true, 8 * width - 2048 for false, capped at INT32_MAX
 * where that exceeds 32 bits.
 */
#include "text/readout_position.h"

#include <gtest/gtest.h>

using namespace text;

namespace {

TEST(ReadoutPosition, ParityChoosesTheSide) {
  EXPECT_EQ(readout_x(true, 1920), 32);
  EXPECT_EQ(readout_x(true, 64), 32);
  EXPECT_EQ(readout_x(false, 1920), 1920 * 8 - 2048);
  EXPECT_EQ(readout_x(false, 256), 0);
  EXPECT_EQ(readout_x(false, 100), -1248);  // narrower than 256: starts left of the picture
  EXPECT_EQ(readout_x(false, INT32_MAX), INT32_MAX);
}

}  // namespace
