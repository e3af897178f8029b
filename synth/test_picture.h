// The moving test picture of a synthetic flight: an artificial horizon that
// banks and pitches, a ground that scrolls, a marker that wanders, and the
// frame number in binary along the bottom edge so a frame can be identified.
#pragma once

#include <cstdint>

namespace synth {

constexpr int32_t kCounterBits = 20;
constexpr int32_t kCounterCell = 8;  // pixels per bit of the frame counter

// Paints frame `frame` (shown at time frame / fps seconds) into an RGB32
// surface: width × height pixels, rows pitch bytes apart, the first row in
// memory the bottom line of the picture. Deterministic in its arguments.
void paint_test_picture(uint8_t* base, int32_t pitch, int32_t width, int32_t height, int64_t frame, double fps);

// Reads the frame counter back from a picture painted above; -1 where it
// does not look like one (a picture under 160 × 8 pixels has none).
int64_t read_frame_counter(const uint8_t* base, int32_t pitch, int32_t width, int32_t height);

}  // namespace synth
