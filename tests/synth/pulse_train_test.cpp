#include "synth/pulse_train.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using synth::PulseTrain;
using synth::PulseTrainParams;

PulseTrainParams fixed(std::vector<int32_t> widths) {
  PulseTrainParams p;
  p.channels = static_cast<int32_t>(widths.size());
  p.fixed_widths = std::move(widths);
  return p;
}

std::vector<double> shape_of(const PulseTrain& train, int64_t first, int64_t count, int32_t rate) {
  std::vector<double> s(static_cast<size_t>(count));
  train.shape(first, rate, s);
  return s;
}

TEST(PulseTrain, PeriodLeavesRoomForTheSyncPauseAtFullTravel) {
  EXPECT_DOUBLE_EQ(PulseTrain(fixed({1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500})).period_us(), 22500.0);
  // Ten channels at 2000 µs are 20 ms; with a 4 ms pause the frame must grow.
  PulseTrainParams ten = fixed(std::vector<int32_t>(10, 2000));
  EXPECT_DOUBLE_EQ(PulseTrain(ten).period_us(), 24000.0);
}

TEST(PulseTrain, SweepStaysInTravelAndMovesEveryStickIndependently) {
  PulseTrainParams p;
  const PulseTrain train(p);
  for (int32_t k = 1; k <= p.channels; ++k) {
    int32_t lo = 99999, hi = -1;
    for (int64_t f = 0; f < 2000; ++f) {
      lo = std::min(lo, train.width_us(f, k));
      hi = std::max(hi, train.width_us(f, k));
    }
    EXPECT_GE(lo, synth::kMinWidthUs);
    EXPECT_LE(hi, synth::kMaxWidthUs);
    EXPECT_LT(lo, 1010) << "channel " << k << " never reaches the low end";
    EXPECT_GT(hi, 1990) << "channel " << k << " never reaches the high end";
  }
  EXPECT_NE(train.width_us(100, 1), train.width_us(100, 2));
}

TEST(PulseTrain, FixedWidthsComeFirstAndTheRestSweep) {
  PulseTrainParams p;
  p.channels = 3;
  p.fixed_widths = {1234};
  const PulseTrain train(p);
  EXPECT_EQ(train.width_us(0, 1), 1234);
  EXPECT_EQ(train.width_us(77, 1), 1234);
  EXPECT_NE(train.width_us(0, 2), train.width_us(77, 2));
}

TEST(PulseTrain, EdgesCrossMidwayAtTheirTimeAndPulsesAreSpacedByTheWidths) {
  const int32_t rate = 48000;
  const PulseTrain train(fixed({1100, 1900, 1520}));
  const auto s = shape_of(train, 0, rate / 10, rate);
  // Idle before the first frame, flat high in the middle of a pulse.
  EXPECT_EQ(s[10], 0.0);
  const auto mid_pulse = static_cast<size_t>((train.frame_start_us(0) + 200.0) * rate / 1e6);
  EXPECT_EQ(s[mid_pulse], 1.0);
  // Linear interpolation of the samples around each rising crossing of 0.5
  // lands on the edge time.
  std::vector<double> crossings;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] >= 0.5 && s[i - 1] < 0.5) {
      const double frac = (s[i] - 0.5) / (s[i] - s[i - 1]);
      crossings.push_back((static_cast<double>(i) - frac) * 1e6 / rate);
    }
  }
  ASSERT_GE(crossings.size(), 4u);
  for (int32_t k = 0; k <= 3; ++k) EXPECT_NEAR(crossings[static_cast<size_t>(k)], train.rising_edge_us(0, k), 1e-6);
  EXPECT_NEAR(crossings[1] - crossings[0], 1100.0, 1e-6);
  EXPECT_NEAR(crossings[2] - crossings[1], 1900.0, 1e-6);
  EXPECT_NEAR(crossings[4] - crossings[0], train.period_us(), 1e-6);
}

TEST(PulseTrain, ShapeOfAnyStretchMatchesTheWhole) {
  PulseTrainParams p;
  const PulseTrain train(p);
  const auto whole = shape_of(train, 0, 20000, 44100);
  for (int64_t first : {0, 1, 977, 4410, 13333}) {
    const auto part = shape_of(train, first, 3000, 44100);
    for (size_t j = 0; j < part.size(); ++j) ASSERT_EQ(part[j], whole[static_cast<size_t>(first) + j]) << first;
  }
}

TEST(PulseTrain, InvertedTrainSeesTrailingEdgesRiseAndKeepsTheSpacing) {
  PulseTrainParams p = fixed({1300, 1700});
  p.inverted = true;
  const PulseTrain train(p);
  EXPECT_DOUBLE_EQ(train.rising_edge_us(0, 0), p.start_us + p.pulse_us);
  EXPECT_DOUBLE_EQ(train.rising_edge_us(0, 1) - train.rising_edge_us(0, 0), 1300.0);
  EXPECT_DOUBLE_EQ(train.level_of(1.0), p.offset - p.level / 2);
  EXPECT_DOUBLE_EQ(train.level_of(0.0), p.offset + p.level / 2);
}

struct DecodedFrameCase {
  double from_us;
  double to_us;
  int64_t frame;
};

TEST(PulseTrain, DecodedFrameIsTheFirstCompleteFrameAfterAPause) {
  // Period 22500 µs, frames start at 1000 + 22500 f; 8 channels of 1500 µs
  // end 12000 µs after their frame's start.
  const PulseTrain train(fixed(std::vector<int32_t>(8, 1500)));
  const DecodedFrameCase cases[] = {
      {0.0, 80000.0, 1},       // frame 0 begins 1 ms into the window: no pause before it
      {-5000.0, 80000.0, 0},   // 6 ms of idle line before frame 0
      {5000.0, 80000.0, 1},    // starts inside frame 0
      {19000.0, 80000.0, 1},   // 4.5 ms before frame 1
      {21000.0, 80000.0, 2},   // 2.5 ms before frame 1: too short, frame 1 skipped
      {-5000.0, 12000.0, -1},  // frame 0's last edge at 13000 lies outside
      {-5000.0, 13000.5, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(train.decoded_frame(c.from_us, c.to_us), c.frame) << c.from_us << " " << c.to_us;
}

}  // namespace
