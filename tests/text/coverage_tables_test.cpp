/*
 * Recounts every byte's set bits in a plain loop and checks the three lookup tables against the
 * result.
 */
#include "text/coverage_tables.h"

#include <gtest/gtest.h>

using namespace text;

TEST(CoverageTables, MatchTheirDefinitionsForEveryByte) {
  for (int v = 0; v < 256; ++v) {
    int count = 0, highest = -1, lowest = -1;
    for (int b = 0; b < 8; ++b) {
      if ((v >> b) & 1) {
        ++count;
        highest = b;
        if (lowest < 0) lowest = b;
      }
    }
    EXPECT_EQ(bit_count[v], count) << v;
    // For 0x14 the highest bit is 4, giving 0x1F; zero would shift by -1, hence its own case.
    EXPECT_EQ(fill_down[v], v == 0 ? 0 : (2 << highest) - 1) << v;
    // The mask drops bits shifted past the byte: 0x14 gives 0x3FC, then 0xFC.
    EXPECT_EQ(fill_up[v], v == 0 ? 0 : (0xFF << lowest) & 0xFF) << v;
  }
}
