// Whole-clip ranges of each servo channel, as inspect reports them: the
// smallest, median and largest pulse offset over the video frames whose
// decode agrees with its neighbours', so that one glitch frame (a channel
// too many after a lossy codec, a spike that moved an edge) cannot set a
// range the pilot then types into the gauges.
//
// Each frame is judged and counted with a run of three consecutive frames
// that decoded the train's channel count: centred on it where it can be;
// at the clip's ends, and next to a frame that did not decode the count,
// the run reaches two frames to the one side that has them. A frame in no
// such run (alone, or one of an isolated pair) is not counted.
//
// A frame counts with the median of its run where the run is centred on
// it; at a run's end, with the median of itself, its neighbour and its
// neighbour carried on by twice its last step (3 x neighbour - 2 x next;
// the decoder reads a moving stick at uneven steps of one pulse frame's
// travel or two): a stick still moving at the clip's end keeps its last
// value, a stray frame there lies no further out than its neighbour's trend,
// and no further than its neighbour where the stick holds still. A frame agrees when every channel's value lies within
// kAgreeUs of what it counts as. A stick moving steadily passes; a stick at
// the end of its travel passes unless it reached that end for a single
// frame and left it by more than kAgreeUs at once.
//
// After a lossy codec single frames stray by some microseconds, and the
// smallest and largest values would be just those strays; counted so, they
// are not, at the clip's ends and beside a glitch as much as anywhere. A
// stick held at an end for two frames or more keeps its end.
//
// A codec also strays on two or three frames in a row, the same way (its
// blocks drift slowly against the pulse frames). Where the decode strays so
// (kStrayingUs, measured where sticks hold still), each frame counts for the
// ends with the median of kWideReach frames on each side: a stray then needs
// four frames of seven to set an end. Nearer a run's end (the clip's ends, a
// glitch), a stick still moving (kMovingUs a frame or more, and more than
// the noise) counts with the line through the run's last kWideFit frames
// that half of them can stray from without moving it (no further out than
// the frame and its neighbours), so it keeps the travel it made there; a
// stick held there counts with the median of two frames on each side, and
// the last two frames set nothing. The medians are taken as above. A sweep
// through full deflection in some seconds is pulled by a few microseconds,
// less than such a decode strays. The codec's error also lasts some frames
// in a row, so a held stick's medians wander, and their extreme is that
// wander's: where a stick sits at an end for a second or more, flat, the
// end is the median of its plain values there. A lossless decode never
// strays so and keeps the rule above.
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
