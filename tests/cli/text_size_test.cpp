/*
 * Checks that the default text size stays 128 through 721 lines and then grows in proportion to
 * height, 1080 lines giving 192.
 */
#include "cli/text_size.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultTextSize, TodaysSizeUpTo720LinesThenInProportion) {
  struct Case {
    int height, size;
  };
  for (const Case& c : {Case{1, 128}, Case{120, 128}, Case{576, 128}, Case{720, 128}, Case{721, 128},
                        Case{1080, 192}, Case{1440, 256}, Case{2160, 384}, Case{4320, 768}})
    EXPECT_EQ(cli::default_text_size(c.height), c.size) << c.height << " lines";
}

}  // namespace
