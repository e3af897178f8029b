// Whole-clip ranges of each servo channel, as inspect reports them: the
// smallest, median and largest pulse offset over the video frames whose
// decode agrees with its neighbours', so that one glitch frame (a channel
// too many after a lossy codec, a spike that moved an edge) cannot set a
// range the pilot then types into the gauges.
//
// Each frame counts with the median of a short run of frames around it
// (reaching to one side at a run's ends, carried on by the stick's trend
// there, so a stick still moving at the clip's end keeps its travel). Where
// the decode strays, as after a lossy codec, the medians widen to seven
// frames, and a stick held flat at an end sets that end at the median of its
// values there, since a codec's slow wander would otherwise be the extreme.
// docs/camera-audio.md spells the rules out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "signal/frame_outcomes.h"
#include "telemetry/channel_table.h"

namespace sig {

constexpr int32_t kAgreeUs = 40;
// A stick holds still where it moves no more than kStillUs in three frames;
// the decode strays where the median |third difference| there reaches
// kStrayingUs (about 1.5 us of noise on each frame).
constexpr int32_t kStillUs = 6;
constexpr int32_t kStrayingUs = 4;
constexpr size_t kWideReach = 3;
constexpr size_t kWideFit = 2 * kWideReach + 1;  // frames a run's end is judged with
constexpr double kMovingUs = 4.0;  // a frame: slower, a stick counts as held at a run's end
// A stick sits on a plateau at an end where kPlateauFrames consecutive frames
// (a second at 25 fps) lie within kPlateauBand times the stray measure of it:
// enough to take in a held stick's wandering medians, while a 4 s sweep's
// turn stays within 20 us of its peak for about 9 frames.
constexpr size_t kPlateauFrames = 25;
constexpr int32_t kPlateauBand = 3;

struct ServoRange {
  int32_t channel = 0;  // from 1
  int32_t min = 0;
  int32_t median = 0;  // the lower middle value for an even count
  int32_t max = 0;
};

struct ServoRanges {
  int32_t agreeing_frames = 0;      // the frames the ranges are taken over
  std::vector<ServoRange> servos;   // channels 1..channel_count; empty when no frame agrees
};

// frames: consecutive analysed frames in order. channel_count: the train's
// count as the decoder reads it (1 to 10).
ServoRanges servo_ranges(std::span<const FrameDecode> frames, int32_t channel_count);

}  // namespace sig
