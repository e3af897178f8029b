// Where a run of text goes under the platform's alignment flags: the left
// end of its cells and its baseline, in surface pixels.
#pragma once

#include <cstdint>

namespace text {

struct TextPlacement {
  int64_t left = 0;
  int64_t baseline = 0;
};

// x is the left end (TA_LEFT), the middle of the advance width (TA_CENTER)
// or the right end (TA_RIGHT); y the top of the cells (TA_TOP), the
// baseline (TA_BASELINE) or the bottom of the cells (TA_BOTTOM).
TextPlacement place_text(uint32_t align, int32_t x, int32_t y, int64_t width, int64_t ascent, int64_t descent);

}  // namespace text
