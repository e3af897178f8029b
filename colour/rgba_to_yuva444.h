// RGB32 with straight alpha in the fourth byte (B, G, R, A; the bottom
// picture line first) to 10-bit YUV 4:4:4 with alpha, the planes ProRes 4444
// takes (yuva444p10le), with the weights of a matrix and range. swscale's
// path for it runs on one thread and set the pace of a whole overlay render;
// this one runs in bands.
#pragma once

#include <cstdint>

#include "colour/yuv_coefficients.h"

namespace colour {

struct Yuva444Planes {
  uint8_t* y;  // 16-bit little-endian samples of 10 bits
  uint8_t* u;
  uint8_t* v;
  uint8_t* a;
  int y_pitch, u_pitch, v_pitch, a_pitch;  // in bytes
};

// Converts picture lines [first, last) (top-down line numbers) of a width x
// height picture whose bottom line is at `rgba`, rows `pitch` apart. Alpha
// goes from 8 to 10 bits by repeating its top bits (255 gives 1023).
void rgba_to_yuva444p10(const uint8_t* rgba, int pitch, int width, int height, const Yuva444Planes& out,
                        const RgbToYuvWeights& weights, int first = 0, int last = -1);

}  // namespace colour
