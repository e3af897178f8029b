// Converts decoded pictures to the host's RGB32 layout: B, G, R and a fourth
// byte per pixel, the bottom picture line first in memory. Pictures whose
// size differs from the clip's (a mid-stream change) are scaled to it.
#pragma once

#include <cstdint>

#include "media/ffmpeg_helpers.h"
#include "media/parallel_bands.h"

namespace media {

class RgbConverter {
 public:
  RgbConverter(int width, int height) : width_(width), height_(height) {}
  void convert(const AVFrame* picture, uint8_t* rgb32, int pitch);

 private:
  int width_;
  int height_;
  Scaler scaler_;
  ParallelBands bands_;
};

}  // namespace media
