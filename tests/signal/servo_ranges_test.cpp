// Whole-clip servo ranges: a glitch frame cannot set them, a stick's real
// travel does.
#include "signal/servo_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using sig::FrameDecode;

// Two channels: channel 1 sweeps a sine between -500 and 500 over `period`
// frames, channel 2 holds at 30.
std::vector<FrameDecode> sweep(int frames, double period) {
  std::vector<FrameDecode> out(static_cast<size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    out[static_cast<size_t>(n)].channel_count = 2;
    out[static_cast<size_t>(n)].value[1] =
        static_cast<int32_t>(std::lround(500 * std::sin(2 * std::numbers::pi * n / period)));
    out[static_cast<size_t>(n)].value[2] = 30;
  }
  return out;
}

TEST(ServoRanges, CleanSweepGivesItsWholeTravel) {
  const std::vector<FrameDecode> f = sweep(200, 100);  // a 4 s stick sweep at 25 fps
  const sig::ServoRanges r = sig::servo_ranges(f, 2);
  EXPECT_EQ(r.agreeing_frames, 200);
  ASSERT_EQ(r.servos.size(), 2u);
  EXPECT_EQ(r.servos[0].channel, 1);
  // A sweep's turning point counts with its neighbours, a microsecond short.
  EXPECT_NEAR(r.servos[0].min, -500, 1);
  EXPECT_NEAR(r.servos[0].max, 500, 1);
  EXPECT_NEAR(r.servos[0].median, 0, 20);
  EXPECT_EQ(r.servos[1].channel, 2);
  EXPECT_EQ(r.servos[1].min, 30);
  EXPECT_EQ(r.servos[1].median, 30);
  EXPECT_EQ(r.servos[1].max, 30);
}

TEST(ServoRanges, GlitchFramesSetNothing) {
  struct Glitch {
    const char* what;
    int frame;
    int32_t count;
    int32_t value1;
  };
  for (const Glitch& g : {Glitch{"one channel too many", 40, 3, -1100}, Glitch{"a wild value", 25, 2, -1100},
                          Glitch{"a wild value at the start", 0, 2, 900}, Glitch{"at the end", 199, 2, 900},
                          Glitch{"no sync gap", 75, -2, 0}, Glitch{"a moderate jump", 50, 2, 160}}) {
    std::vector<FrameDecode> f = sweep(200, 100);
    f[static_cast<size_t>(g.frame)].channel_count = g.count;
    f[static_cast<size_t>(g.frame)].value[1] = g.value1;
    const sig::ServoRanges r = sig::servo_ranges(f, 2);
    ASSERT_EQ(r.servos.size(), 2u) << g.what;
    EXPECT_NEAR(r.servos[0].min, -500, 1) << g.what;
    EXPECT_NEAR(r.servos[0].max, 500, 1) << g.what;
    EXPECT_LT(r.agreeing_frames, 200) << g.what;
    EXPECT_GE(r.agreeing_frames, 197) << g.what;  // the glitch and at most its neighbours
  }
}

// Single frames that stray by less than the agreement allows (a lossy
// codec's jitter) do not become the ends; a stick held at an end does.
TEST(ServoRanges, SingleFrameStraysDoNotBecomeTheEnds) {
  std::vector<FrameDecode> f = sweep(200, 100);
  f[25].value[1] += 20;   // at the top of the sweep
  f[75].value[1] -= 30;   // at the bottom
  f[120].value[2] += 25;  // on the held channel
  for (int n = 140; n < 143; ++n) f[static_cast<size_t>(n)].value[2] = 470;  // held at an end for three frames
  const sig::ServoRanges r = sig::servo_ranges(f, 2);
  EXPECT_EQ(r.agreeing_frames, 200);
  EXPECT_NEAR(r.servos[0].min, -500, 1);
  EXPECT_NEAR(r.servos[0].max, 500, 1);
  EXPECT_EQ(r.servos[1].min, 30);
  EXPECT_EQ(r.servos[1].max, 470);
}

TEST(ServoRanges, NothingAgreesGivesNoRanges) {
  std::vector<FrameDecode> f(5);
  for (FrameDecode& d : f) d.channel_count = -2;
  EXPECT_TRUE(sig::servo_ranges(f, 8).servos.empty());
  // A single frame has no neighbour to agree with.
  std::vector<FrameDecode> one = sweep(1, 100);
  EXPECT_EQ(sig::servo_ranges(one, 2).agreeing_frames, 0);
  EXPECT_TRUE(sig::servo_ranges({}, 2).servos.empty());
}

}  // namespace
