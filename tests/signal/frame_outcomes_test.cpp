// The one rule of a decoded frame, and the tally that reports by it.
#include "signal/frame_outcomes.h"

#include <gtest/gtest.h>

namespace {

using sig::FrameDecode;
using sig::FrameFault;

FrameDecode reading(int32_t count, int32_t value = 0) {
  FrameDecode d;
  d.channel_count = count;
  // Channels count from 1, so slot 0 stays untouched, and a count of zero or below fills no widths
  // at all.
  for (int32_t k = 1; k <= std::min(count, 10); ++k) d.value[static_cast<size_t>(k)] = value;
  return d;
}

TEST(FrameRule, TheTrainsStructureOnly) {
  struct Case {
    const char* what;
    FrameDecode d;
    int32_t train;
    FrameFault want;
  };
  FrameDecode one_wide = reading(8, 100);
  // A value is the width's distance from 1520 us, so 781 gives 1520 + 781 = 2301 us, one past the
  // widest accepted. A single such channel faults the whole frame.
  one_wide.value[5] = 781;  // 2301 us
  // Both limits are inclusive: seven channels sit on the lower one and channel 3 on the upper.
  FrameDecode edge_widths = reading(8, -820);  // 700 us
  edge_widths.value[3] = 780;                  // 2300 us
  const Case cases[] = {
      {"the train's count", reading(8, 120), 8, FrameFault::none},
      {"no sync gap", reading(-2), 8, FrameFault::no_train},
      {"no pulse after it", reading(-1), 8, FrameFault::no_train},
      {"one pulse, no channel", reading(0), 8, FrameFault::no_train},
      {"an edge too many", reading(9), 8, FrameFault::channel_count},
      {"an edge too few", reading(7), 8, FrameFault::channel_count},
      {"a width no servo has", one_wide, 8, FrameFault::width},
      {"the range's own ends", edge_widths, 8, FrameFault::none},
      {"a 12-channel train reads as ten", reading(10), 12, FrameFault::none},
      {"no train known: any count", reading(9), 0, FrameFault::none},
      {"no train known: widths still judged", one_wide, 0, FrameFault::width},
  };
  for (const Case& c : cases) EXPECT_EQ(sig::frame_fault(c.d, c.train), c.want) << c.what;
}

TEST(DecodeTally, CountsAndStretchesByTheRule) {
  sig::DecodeTally tally(8);
  // Against a train of 8, frames 2, 3, 6, 8 and 9 decode.
  const int32_t counts[] = {-2, 8, 8, -1, 9, 8, 0, 8, 8, 10};
  for (int32_t n = 0; n < 10; ++n) tally.add(n + 1, reading(counts[n]));
  EXPECT_EQ(tally.frames(), 10);
  EXPECT_EQ(tally.decoded_frames(), 5);
  const std::vector<sig::FrameStretch> missing = tally.missing();
  ASSERT_EQ(missing.size(), 4u);
  EXPECT_EQ(missing[0].first, 1);
  EXPECT_EQ(missing[1].first, 4);
  // Frames 4 and 5 fail for different reasons, -1 and 9, yet form one stretch: only adjacency
  // matters.
  EXPECT_EQ(missing[1].last, 5);
  EXPECT_EQ(missing[2].first, 7);
  EXPECT_EQ(missing[3].first, 10);
  // The last stretch is still open when the frames end, and must be reported all the same.
  EXPECT_EQ(missing[3].last, 10);
  const sig::FaultCounts f = tally.faults();
  // Counts -2, -1 and 0 land here; 9 and 10 are wrong channel counts.
  EXPECT_EQ(f.no_train, 3);
  EXPECT_EQ(f.channel_count, 2);
  EXPECT_TRUE(tally.warn());
}

TEST(DecodeTally, WithoutAKnownTrainTheCountMostFramesHave) {
  sig::DecodeTally tally;
  // Frames 25, 50, 75 and 100 read 9, leaving 96 with 8.
  for (int32_t n = 1; n <= 100; ++n) tally.add(n, reading(n % 25 == 0 ? 9 : 8));
  EXPECT_EQ(tally.train_channels(), 8);
  EXPECT_EQ(tally.decoded_frames(), 96);
  EXPECT_TRUE(tally.warn());  // 4 % of the frames
}

TEST(DecodeTally, ASmallShareIsNotWarnedAbout) {
  sig::DecodeTally tally(8);
  for (int32_t n = 1; n <= 100; ++n) tally.add(n, reading(n == 50 || n == 51 ? -2 : 8));
  EXPECT_EQ(tally.decoded_frames(), 98);
  EXPECT_FALSE(tally.warn());
  // A tally with no frames must not warn, and still gives the train it was built with.
  sig::DecodeTally none(8);
  EXPECT_FALSE(none.warn());
  EXPECT_EQ(none.train_channels(), 8);
}

}  // namespace
