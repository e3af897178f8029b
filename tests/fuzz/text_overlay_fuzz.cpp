// The text surface: any text, font size, position and alignment on a small
// frame with guard bytes around it. Invariants: no byte outside the picture
// changes, and the fourth byte of every pixel is kept.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "text/drawing_context.h"
#include "text/text_overlay.h"

namespace {

constexpr uint8_t kGuard = 0xCD;
constexpr int32_t kGuardRows = 2;
// The pitch is 4 * w + 24, so it is 24 even for a frame of width 0, and the division by pitch_ in
// check() has a divisor above zero.
constexpr int32_t kPad = 24;

// An RGB32 frame inside a buffer with guard rows above and below and padding
// after every row.
class GuardedFrame : public VideoFrame {
 public:
  // Members are initialised in the order they are declared, so pitch_ is ready when the size of
  // bytes_ is computed from it; pitch_ must stay declared before bytes_.
  GuardedFrame(int32_t w, int32_t h)
      : w_(w), h_(h), pitch_(4 * w + kPad), bytes_(static_cast<size_t>(pitch_) * (h + 2 * kGuardRows), kGuard) {
    // The pattern is a function of the position alone, so check() can work out a fourth byte again
    // without a saved copy: x 3 in row 1 holds 3 * 7 + 13 = 34. Both formulas must change
    // together.
    for (int32_t y = 0; y < h_; ++y)
      for (int32_t x = 0; x < 4 * w_; ++x) picture()[y * pitch_ + x] = static_cast<uint8_t>(x * 7 + y * 13);
  }
  const uint8_t* GetReadPtr() const override { return bytes_.data() + pitch_ * kGuardRows; }
  uint8_t* GetWritePtr() override { return picture(); }
  int GetPitch() const override { return pitch_; }
  int GetRowSize() const override { return 4 * w_; }
  int GetHeight() const override { return h_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  void check() const {
    for (size_t i = 0; i < bytes_.size(); ++i) {
      // The index is made signed before the guard rows are taken off, so the rows above the
      // picture come out as -2 and -1. With width 10 the pitch is 64, and byte 128 is row 0,
      // column 0.
      const int64_t row = static_cast<int64_t>(i) / pitch_ - kGuardRows;
      const int64_t col = static_cast<int64_t>(i) % pitch_;
      const bool inside = row >= 0 && row < h_ && col < 4 * w_;
      if (!inside && bytes_[i] != kGuard) fuzz::fail("a byte outside the picture changed");
      if (inside && col % 4 == 3 && bytes_[i] != static_cast<uint8_t>(col * 7 + row * 13))
        fuzz::fail("the fourth byte of a pixel changed");
    }
  }

 private:
  uint8_t* picture() { return bytes_.data() + pitch_ * kGuardRows; }
  int32_t w_, h_, pitch_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const int32_t width = in.in_range(0, 80);
  const int32_t height = in.in_range(0, 60);
  const int32_t font = in.in_range(-400, 400);
  const int lines = in.in_range(1, 3);
  // There is room for three lines, the upper bound asked of in_range for the count; raising one
  // means raising the other.
  struct Line {
    int32_t x, y;
    uint32_t align;
  } line[3];
  for (int i = 0; i < lines; ++i) {
    line[i].x = in.take<int32_t>();
    line[i].y = in.take<int32_t>();
    const uint32_t aligns[] = {text::TA_LEFT | text::TA_BASELINE, text::TA_CENTER | text::TA_BASELINE, text::TA_LEFT,
                               text::TA_CENTER};
    line[i].align = aligns[in.take<uint8_t>() % 4];
  }
  const uint32_t text_colour = in.take<uint32_t>() & 0xFFFFFF;
  const uint32_t halo_colour = in.take<uint32_t>() & 0xFFFFFF;
  // The text is what remains after the numeric fields, so adding or moving a take() above changes
  // what an existing input means.
  const std::string words = in.rest_string().substr(0, 256);

  // Drawn twice: with the kernels that visit only what was drawn, and with
  // the plain reference ones; the frames must agree.
  std::vector<uint8_t> results[2];
  for (int reference = 0; reference < 2; ++reference) {
    text::TextOverlay overlay(width, height, "Arial", font);
    if (!overlay.valid()) return 0;
    overlay.set_reference_kernels(reference == 1);
    text::DrawingContext* dc = overlay.GetDC();
    const text::RECT whole{0, 0, 0x7FFF, 0x7FFF};
    text::FillRect(dc, &whole, text::GetStockObject(text::BLACK_BRUSH));
    // The added 1 makes up for the division rounding down, so no tail is lost: 10 bytes over 3
    // lines give pieces of 4, 4 and 2. Short text can put a start past the end (1 byte, third
    // line: 2), where substr would throw; min() turns that into an empty piece.
    const size_t part = words.size() / static_cast<size_t>(lines) + 1;
    for (int i = 0; i < lines; ++i) {
      const std::string piece = words.substr(std::min(words.size(), part * static_cast<size_t>(i)), part);
      text::SetTextAlign(dc, line[i].align);
      text::TextOutA(dc, line[i].x, line[i].y, piece.data(), static_cast<int32_t>(piece.size()));
    }
    text::GdiFlush();

    VideoInfo vi;
    vi.width = width;
    vi.height = height;
    vi.pixel_type = CS_BGR32;
    auto* frame = new GuardedFrame(width, height);
    // The raw pointer is good only while the handle holds the frame, so check() and the copy of
    // the bytes stay inside this loop body.
    PVideoFrame handle(frame);
    overlay.Apply(vi, handle, frame->GetPitch(), text_colour, halo_colour);
    frame->check();
    results[reference] = frame->bytes();
  }
  // Both passes start from the same fill, and the whole buffers are compared, guard bytes and
  // padding included.
  if (results[0] != results[1]) fuzz::fail("the fast kernels and the reference ones give different frames");
  return 0;
}
