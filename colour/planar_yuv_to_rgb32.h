// Planar YUV of any depth from 8 to 16 bits and any of the 4:2:0, 4:2:2,
// 4:4:0 and 4:4:4 layouts to RGB32 (B, G, R, 0; the bottom picture line
// first). Deep samples are used at their full precision and the result is
// rounded once, at the end. Each chroma sample is shared by the pixels it
// covers, as yuv420_to_rgb32 does for the common 8-bit case.
#pragma once

#include <cstdint>

#include "colour/yuv_coefficients.h"

namespace colour {

struct PlanarYuv {
  const uint8_t* plane[3];  // Y, U, V
  int pitch[3];             // bytes
  int depth;                // 8..16; above 8 the samples are 16-bit little-endian words
  int chroma_shift_x;       // 0 or 1
  int chroma_shift_y;       // 0 or 1
};

// Lines [first, last) (top-down numbers; first a multiple of the chroma
// height) of a width x height picture, with the weights for in.depth.
void planar_yuv_to_rgb32(const PlanarYuv& in, int width, int height, uint8_t* rgb, int pitch,
                         const YuvToRgbWeights& weights, int first = 0, int last = -1);

}  // namespace colour
