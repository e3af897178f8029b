// An RGB32 picture in plain memory with a patterned picture, padding at the
// end of every row and whole guard rows before and after, all filled with
// known bytes, so a kernel that writes outside the picture shows.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "telemetry/frame_view.h"

namespace telemetry_test {

using namespace telemetry;

class GuardedFrame {
 public:
  static constexpr uint8_t kGuard = 0xCD;
  static constexpr int32_t kGuardRows = 2;
  static constexpr int32_t kPadBytes = 20;

  GuardedFrame(int32_t width, int32_t height)
      : width_(width),
        height_(height),
        pitch_(width * 4 + kPadBytes),
        bytes_(static_cast<size_t>(pitch_) * (height + 2 * kGuardRows), kGuard) {
    for (int32_t r = 0; r < height_; ++r)
      for (int32_t c = 0; c < width_; ++c) set(r, c, pattern(r, c));
  }

  // The picture's own word at (row, column) before anything is drawn.
  static uint32_t pattern(int32_t row, int32_t col) {
    return (static_cast<uint32_t>(row) * 2654435761u) ^ (static_cast<uint32_t>(col) * 40503u) ^ 0x5A000000u;
  }

  telemetry::FrameView view() { return {picture(), pitch_, width_, height_}; }
  uint32_t at(int32_t row, int32_t col) const {
    uint32_t w;
    std::memcpy(&w, picture() + static_cast<int64_t>(row) * pitch_ + 4 * col, 4);
    return w;
  }
  // True when no byte outside the picture has changed.
  bool guards_intact() const {
    for (int64_t i = 0; i < static_cast<int64_t>(bytes_.size()); ++i) {
      const int64_t row = i / pitch_ - kGuardRows;
      const int64_t col_byte = i % pitch_;
      const bool inside = row >= 0 && row < height_ && col_byte < 4 * width_;
      if (!inside && bytes_[static_cast<size_t>(i)] != kGuard) return false;
    }
    return true;
  }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  uint8_t* picture() { return bytes_.data() + static_cast<size_t>(pitch_) * kGuardRows; }
  const uint8_t* picture() const { return bytes_.data() + static_cast<size_t>(pitch_) * kGuardRows; }
  void set(int32_t row, int32_t col, uint32_t w) {
    std::memcpy(picture() + static_cast<int64_t>(row) * pitch_ + 4 * col, &w, 4);
  }

  int32_t width_, height_, pitch_;
  std::vector<uint8_t> bytes_;
};

}  // namespace telemetry_test
