// 8-bit YUV 4:2:0 to RGB32 (B, G, R, 0; the bottom picture line first) with
// the weights of a matrix and range, each chroma sample shared by its 2x2
// block. In limited range, for BT.601 and BT.709 alike, it is the exact
// inverse of rgb32_to_yuv420 for colours inside the RGB cube: a picture that
// goes to RGB and back comes out as it went in, so the encoder does not pay
// for rounding noise the conversion would otherwise add. (swscale's fast
// path is off by one in most luma samples; its accurate one costs 20 ms a
// 1080p frame.)
#pragma once

#include <cstdint>

#include "colour/yuv_coefficients.h"

namespace colour {

// Lines [first, last) of a width x height picture (top-down numbers, first
// even) into the RGB32 buffer whose bottom line is at `rgb`. The weights are
// those of 8-bit samples.
void yuv420_to_rgb32(const uint8_t* y, int y_pitch, const uint8_t* u, int u_pitch, const uint8_t* v, int v_pitch,
                     int width, int height, uint8_t* rgb, int pitch, const YuvToRgbWeights& weights, int first = 0,
                     int last = -1);

}  // namespace colour
