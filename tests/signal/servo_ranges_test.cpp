// Whole-clip servo ranges: a glitch frame cannot set them, a stick's real
// travel does.
#include "signal/servo_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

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

// The same at the clip's ends and beside a frame that did not decode the
// count, where a frame has one neighbour to go with: one stray frame sets
// no end there either, and two frames held at an end set it.
TEST(ServoRanges, EndsAtTheClipsEndsAndBesideAGlitch) {
  struct Case {
    const char* what;
    std::vector<int> frames;  // on the held channel 2 (at 30 elsewhere)
    int32_t value;
    int32_t want_max;
  };
  const int glitch = 100;  // decodes a channel too many
  const Case cases[] = {
      {"a stray on the first frame", {0}, 65, 30},
      {"a stray on the last frame", {199}, 65, 30},
      {"a stray just before a glitch", {glitch - 1}, 65, 30},
      {"a stray just after a glitch", {glitch + 1}, 65, 30},
      {"held on the first two frames", {0, 1}, 65, 65},
      {"held on the last two frames", {198, 199}, 65, 65},
      {"held on the two frames after a glitch", {glitch + 1, glitch + 2}, 65, 65},
      {"held on the two frames before a glitch", {glitch - 2, glitch - 1}, 65, 65},
  };
  for (const Case& c : cases) {
    std::vector<FrameDecode> f = sweep(200, 100);
    f[glitch].channel_count = 3;
    for (int n : c.frames) f[static_cast<size_t>(n)].value[2] = c.value;
    const sig::ServoRanges r = sig::servo_ranges(f, 2);
    ASSERT_EQ(r.servos.size(), 2u) << c.what;
    EXPECT_EQ(r.servos[1].min, 30) << c.what;
    EXPECT_EQ(r.servos[1].max, c.want_max) << c.what;
    EXPECT_EQ(r.agreeing_frames, 199) << c.what;  // all but the glitch
  }
  // An isolated pair between two glitches has no run of three to go with.
  std::vector<FrameDecode> f = sweep(200, 100);
  f[50].channel_count = f[53].channel_count = -1;
  f[51].value[2] = f[52].value[2] = 300;
  const sig::ServoRanges r = sig::servo_ranges(f, 2);
  EXPECT_EQ(r.agreeing_frames, 196);
  EXPECT_EQ(r.servos[1].max, 30);
}

// A stick still moving when the clip starts or ends, or beside a glitch,
// keeps the values it had there: they are its range in the clip.
TEST(ServoRanges, AStickMovingAtTheEndsKeepsItsValuesThere) {
  for (const int step : {3, 10, 35}) {
    std::vector<FrameDecode> f(100);
    for (int n = 0; n < 100; ++n) {
      f[static_cast<size_t>(n)].channel_count = 2;
      f[static_cast<size_t>(n)].value[1] = step * (n - 50);
      f[static_cast<size_t>(n)].value[2] = step * std::abs(n - 40);
    }
    f[41].channel_count = -1;  // the second channel turns just before a glitch
    const sig::ServoRanges r = sig::servo_ranges(f, 2);
    ASSERT_EQ(r.servos.size(), 2u);
    EXPECT_EQ(r.agreeing_frames, 99) << step;
    EXPECT_EQ(r.servos[0].min, -50 * step) << step;
    EXPECT_EQ(r.servos[0].max, 49 * step) << step;
    EXPECT_EQ(r.servos[1].min, 0) << step;  // on the frame before the glitch
    EXPECT_EQ(r.servos[1].max, 59 * step) << step;
  }
  // Video frames longer than pulse frames: the decoder reads a moving stick
  // one pulse frame on, then two, and so on.
  for (const int step : {3, 10}) {
    std::vector<FrameDecode> f(100);
    for (int n = 0; n < 100; ++n) {
      f[static_cast<size_t>(n)].channel_count = 1;
      f[static_cast<size_t>(n)].value[1] = step * (n + (n + 1) / 2 - 75);
    }
    const sig::ServoRanges r = sig::servo_ranges(f, 1);
    ASSERT_EQ(r.servos.size(), 1u);
    EXPECT_EQ(r.servos[0].min, f.front().value[1]) << step;
    EXPECT_EQ(r.servos[0].max, f.back().value[1]) << step;
  }
}

// After a lossy codec each frame strays by a few microseconds and, every
// dozen frames or so, two or three frames in a row stray by 20 to 30 the same
// way, on every channel. Channel 1 follows `shape`, channel 2 holds at 30.
std::vector<FrameDecode> codec_like(int frames, double (*shape)(int)) {
  std::mt19937 rng(11);
  std::normal_distribution<double> jitter(0.0, 4.0);
  std::uniform_int_distribution<int> gap(8, 16), length(2, 3), size(20, 30);
  std::vector<FrameDecode> out(static_cast<size_t>(frames));
  for (FrameDecode& d : out) d.channel_count = 2;
  for (const int k : {1, 2}) {
    int next_burst = gap(rng), burst_left = 0, burst = 0;
    for (int n = 0; n < frames; ++n) {
      if (n == next_burst) {
        burst_left = length(rng);
        burst = (rng() % 2 ? 1 : -1) * size(rng);
        next_burst = n + burst_left + gap(rng);
      }
      const double stray = burst_left-- > 0 ? burst + jitter(rng) : jitter(rng);
      out[static_cast<size_t>(n)].value[static_cast<size_t>(k)] =
          static_cast<int32_t>(std::lround((k == 1 ? shape(n) : 30.0) + stray));
    }
  }
  return out;
}

// Such a decode has its ends where the sticks were, within what single
// frames stray; three frames alone would take the bursts for the ends, and
// medians of seven alone would cut a stick's travel at the clip's ends.
TEST(ServoRanges, ACodecsStraysInARowDoNotBecomeTheEnds) {
  struct Case {
    const char* what;
    double (*shape)(int);
    int32_t min, max;
    int32_t within;
    int32_t max_within = -1, held_within = 15;  // the upper end (as `within` when not set), channel 2
  };
  const Case cases[] = {
      {"held", [](int) { return 200.0; }, 200, 200, 15},
      // A 4 s sweep at 25 fps: its turns are brief, and a wider median pulls them.
      {"sweeping through full deflection", [](int n) { return 500.0 * std::sin(2 * std::numbers::pi * n / 100.0); },
       -500, 500, 6},
      // Still moving (20 us a frame) when the clip starts and when it ends:
      // the travel there is the range.
      {"moving at the clip's ends",
       [](int n) { return n < 20 ? -20.0 * (20 - n) : n >= 230 ? 20.0 * (n - 230) : 0.0; }, -400, 380, 12},
      // A held stick's ends are where it is, not the top of the codec's
      // slow wander: over its whole plateau the frames' own values.
      {"held, to within a frame's noise", [](int) { return 200.0; }, 200, 200, 3, 3, 3},
      // A 10 s sweep stays near its turns for more than a second, but rises
      // into them: no plateau.
      {"sweeping slowly", [](int n) { return 500.0 * std::sin(2 * std::numbers::pi * n / 250.0); }, -500, 500, 6},
      {"held at the top for 4 s, swept down in 4 s, held at the bottom for 2 s",
       [](int n) { return n < 100 ? 400.0 : n < 200 ? 400.0 * std::cos(std::numbers::pi * (n - 100) / 100.0) : -400.0; },
       -400, 400, 3, 3, 3},
  };
  for (const Case& c : cases) {
    const std::vector<FrameDecode> f = codec_like(250, c.shape);
    const sig::ServoRanges r = sig::servo_ranges(f, 2);
    ASSERT_EQ(r.servos.size(), 2u) << c.what;
    EXPECT_NEAR(r.servos[0].min, c.min, c.within) << c.what;
    EXPECT_NEAR(r.servos[0].max, c.max, c.max_within < 0 ? c.within : c.max_within) << c.what;
    EXPECT_NEAR(r.servos[1].min, 30, c.held_within) << c.what;
    EXPECT_NEAR(r.servos[1].max, 30, c.held_within) << c.what;
  }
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
