/*
 * Paints solid bars in two steps: clip_to_frame cuts the rectangle to the picture, then fill_bar
 * writes what is left, so its row and column loops need no bounds checks.
 */
#include "telemetry/bar_fill.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace telemetry {

namespace {

void clip_span(int64_t& begin, int64_t& end, int64_t limit) {
  begin = std::clamp<int64_t>(begin, 0, limit);
  // end is held at or after the clipped begin, so outside or reversed spans come out empty: with
  // limit 100, 120..130 becomes 100..100 and 50..20 becomes 50..50.
  end = std::clamp<int64_t>(end, begin, limit);
}

}  // namespace

FrameRect clip_to_frame(const FrameRect& r, int32_t width, int32_t height) {
  FrameRect c = r;
  clip_span(c.row_begin, c.row_end, std::max<int32_t>(height, 0));
  clip_span(c.col_begin, c.col_end, std::max<int32_t>(width, 0));
  return c;
}

void fill_bar(const FrameView& frame, const FrameRect& r, uint32_t colour) {
  assert(frame.width <= 0 || frame.pitch >= 4 * static_cast<int64_t>(frame.width));
  const FrameRect c = clip_to_frame(r, frame.width, frame.height);
  const auto words = static_cast<size_t>(c.col_end - c.col_begin);
  if (words == 0) return;
  for (int64_t row = c.row_begin; row < c.row_end; ++row) {
    uint8_t* p = frame.bytes + row * frame.pitch + c.col_begin * 4;
    for (size_t k = 0; k < words; ++k) std::memcpy(p + 4 * k, &colour, sizeof colour);
  }
}

}  // namespace telemetry
