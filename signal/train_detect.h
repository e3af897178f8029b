// Is there a servo pulse train in a stretch of one channel's samples, and
// what is it like. Judged from the train's structure alone (see
// train_shape.h), so a tone, a voice or noise is not taken for one.
#pragma once

#include <cstdint>
#include <span>

namespace sig {

enum class Polarity {
  unknown,
  high_pulses,  // the line idles low and the marker pulses go up
  low_pulses,   // the line idles high and the marker pulses go down
};

const char* polarity_name(Polarity p);  // "high", "low", "unknown"

struct TrainEvidence {
  bool found = false;
  int32_t channel_count = 0;     // servo channels per pulse frame, the count most frames have
  int32_t frames = 0;            // complete pulse frames with that count
  int32_t other_frames = 0;      // complete pulse frames with another count
  double frame_period_us = 0.0;  // start of one pulse frame to the next, median; 0 when not two in a row
  double pulse_us = 0.0;         // marker pulse length, median
  Polarity polarity = Polarity::unknown;
  int32_t low = 0;  // the two levels and the extremes, in the samples' own scale
  int32_t high = 0;
  int32_t min = 0;
  int32_t max = 0;
};

// A train is found when at least two complete pulse frames (a sync gap
// before and after) have the same channel count. rate must be positive.
TrainEvidence find_pulse_train(std::span<const int32_t> samples, int32_t rate);

}  // namespace sig
