// Converts decoded pictures to the host's RGB32 layout: B, G, R and a fourth
// byte per pixel, the bottom picture line first in memory, with the matrix
// and range the picture is tagged with. Planar YUV (8 to 16 bits) goes
// through kernels of our own; other layouts, and pictures whose size differs
// from the clip's (a mid-stream change), go through swscale.
#pragma once

#include <cstdint>

#include "colour/yuv_coefficients.h"
#include "media/ffmpeg_helpers.h"
#include "media/parallel_bands.h"

namespace media {

class RgbConverter {
 public:
  RgbConverter(int width, int height) : width_(width), height_(height) {}
  void convert(const AVFrame* picture, uint8_t* rgb32, int pitch);

 private:
  void convert_with_swscale(const AVFrame* picture, colour::YuvEncoding encoding, uint8_t* rgb32, int pitch);

  int width_;
  int height_;
  Scaler scaler_;
};

}  // namespace media
