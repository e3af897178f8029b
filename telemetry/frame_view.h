// A writable RGB32 picture as plain memory: `height` rows of `width` 32-bit
// pixels, rows `pitch` bytes apart, row 0 first in memory (the picture's
// bottom line in host frames).
#pragma once

#include <cstdint>

namespace telemetry {

struct FrameView {
  uint8_t* bytes = nullptr;
  int32_t pitch = 0;   // bytes, at least 4 x width
  int32_t width = 0;   // pixels
  int32_t height = 0;  // rows
};

// The same, read-only: a picture to copy from.
struct PictureView {
  const uint8_t* bytes = nullptr;
  int32_t pitch = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// A half-open rectangle of rows and columns; 64-bit so that bars computed
// from out-of-range offsets can be represented before they are clipped.
struct FrameRect {
  int64_t row_begin = 0, row_end = 0;
  int64_t col_begin = 0, col_end = 0;
};

}  // namespace telemetry
