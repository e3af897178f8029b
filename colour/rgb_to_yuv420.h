// RGB32 (B, G, R, x; the bottom picture line first) to 8-bit YUV 4:2:0 with
// the weights of a matrix and range (BT.601 limited range is what swscale
// produces by default). Each
// chroma sample is the mean of its 2x2 block (the last column or row repeats
// at an odd size). swscale's own path for this conversion runs in plain C at
// about 6 ms a 1080p frame; this one is a small part of that.
#pragma once

#include <cstdint>

#include "colour/yuv_coefficients.h"

namespace colour {

struct Yuv420Planes {
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
  int y_pitch;
  int u_pitch;
  int v_pitch;
};

// Converts picture lines [first, last) (top-down line numbers, first even) of
// a width x height picture whose bottom line is at `rgb`, rows `pitch` apart.
void rgb32_to_yuv420(const uint8_t* rgb, int pitch, int width, int height, const Yuv420Planes& out,
                     const RgbToYuvWeights& weights, int first = 0, int last = -1);

}  // namespace colour
