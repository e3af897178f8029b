#include "base/frame_timeline.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameTimeline, ConstantRateIsTheClipItself) {
  const auto t = base::FrameTimeline::constant(100, 30000, 1001);
  EXPECT_FALSE(t.variable());
  EXPECT_EQ(t.grid_frame(42), 42);
  EXPECT_EQ(t.grid_frames(), 100);
  EXPECT_EQ(t.time_us(3), 100100);
  const base::AudioSpan a = t.audio_span(3, 48000), b = base::frame_audio_span(3, 48000, 30000, 1001);
  EXPECT_EQ(a.start, b.start);
  EXPECT_EQ(a.count, b.count);
}

TEST(FrameTimeline, VariableFramesStandOnTheNearestGridFrame) {
  // 1/15360 s ticks at 30 fps is 512 a frame: frames 0..2, a gap, then two
  // frames early and late by a third of a frame, and two closer than one.
  const auto t = base::FrameTimeline::variable({0, 512, 1024, 5 * 512, 6 * 512 + 170, 7 * 512 - 170, 7 * 512 + 100},
                                               1, 15360, 30, 1);
  ASSERT_TRUE(t.variable());
  const int32_t grid[] = {0, 1, 2, 5, 6, 7, 7};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(t.grid_frame(i), grid[i]) << i;
  EXPECT_EQ(t.grid_frames(), 8);
  EXPECT_EQ(t.frame_at_grid(3), 2) << "the gap shows the frame before it";
  EXPECT_EQ(t.frame_at_grid(7), 6);
  EXPECT_EQ(t.time_us(3), 166666);
  EXPECT_DOUBLE_EQ(t.seconds(3), 2560.0 / 15360);
  // Audio from each frame's own time to the next one's; the last runs a nominal frame.
  EXPECT_EQ(t.audio_span(2, 48000).start, 3200);
  EXPECT_EQ(t.audio_span(2, 48000).count, 8000 - 3200);
  EXPECT_EQ(t.audio_span(6, 48000).count, 1600);
  // Selections by time take the frames at or after it.
  EXPECT_EQ(t.first_frame_at_us(100000), 3);
  EXPECT_EQ(t.first_frame_at_us(0), 0);
  EXPECT_EQ(t.first_frame_at_us(10000000), 7);
}

}  // namespace
