// Converts decoded pictures to the host's RGB32 layout: B, G, R and a fourth
// byte per pixel, the bottom picture line first in memory, with the matrix
// and range the picture is tagged with. Planar YUV (8 to 16 bits) goes
// through kernels of our own; other layouts, and pictures whose size differs
// from the clip's (a mid-stream change), go through swscale.
#pragma once

#include <cstdint>

#include "media/ffmpeg_helpers.h"
#include "media/parallel_bands.h"
#include "media/yuv_coefficients.h"

namespace media {

class RgbConverter {
 public:
  RgbConverter(int width, int height) : width_(width), height_(height) {}
  void convert(const AVFrame* picture, uint8_t* rgb32, int pitch);

 private:
  void convert_with_swscale(const AVFrame* picture, YuvEncoding encoding, uint8_t* rgb32, int pitch);

  int width_;
  int height_;
  Scaler scaler_;
};

}  // namespace media
