// Hand-made text surfaces and frames for the overlay's kernels.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "filter/host_interface.h"
#include "text/surface_layout.h"

// A zeroed surface for a W x H frame, laid out as the overlay lays out its own.
struct TestSurface {
  TestSurface(int32_t w, int32_t h)
      : width(w), height(h), pitch(text::surface_pitch(w)), bytes(static_cast<size_t>(pitch * text::surface_height_lines(h)), 0) {}

  void set(int64_t x, int64_t y) {
    bytes[static_cast<size_t>(y * pitch + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  // Surface pixel p (0..7, from the left) of line b (0..7) of frame pixel (x, y)'s block.
  void set_in_block(int32_t x, int32_t y, int p, int b) { set(8 * int64_t{x} + 16 + p, 8 * int64_t{y} + 12 + b); }
  text::SurfaceView view() const { return {bytes.data(), static_cast<ptrdiff_t>(pitch), width, height}; }
  int64_t width_pixels() const { return text::surface_width_pixels(width); }
  int64_t height_lines() const { return text::surface_height_lines(height); }

  int32_t width, height;
  int64_t pitch;
  std::vector<uint8_t> bytes;
};

// An RGB32 frame in memory: rows pitch bytes apart, the bottom picture line first.
class TestFrame : public VideoFrame {
 public:
  TestFrame(int32_t w, int32_t h, int32_t pitch, uint8_t fill = 0)
      : width_(w), height_(h), pitch_(pitch), data_(static_cast<size_t>(pitch) * static_cast<size_t>(h), fill) {}
  const uint8_t* GetReadPtr() const override { return data_.data(); }
  uint8_t* GetWritePtr() override { return data_.data(); }
  int GetPitch() const override { return pitch_; }
  int GetRowSize() const override { return 4 * width_; }
  int GetHeight() const override { return height_; }
  std::vector<uint8_t>& data() { return data_; }

 private:
  int32_t width_, height_, pitch_;
  std::vector<uint8_t> data_;
};

// Whether any member of the set holds surface or frame pixel (x, y).
inline bool covers(const text::RectSet& set, int32_t x, int32_t y) {
  for (const text::PixelRect& r : set)
    if (r.contains(x, y)) return true;
  return false;
}
