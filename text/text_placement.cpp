/*
 * Turns an anchor point into a left end and baseline, deciding each axis from its own bits of
 * align.
 */
#include "text/text_placement.h"

#include "text/drawing_context.h"

namespace text {

namespace {

constexpr uint32_t kTaRight = 2;
constexpr uint32_t kTaBottom = 8;

}  // namespace

TextPlacement place_text(uint32_t align, int32_t x, int32_t y, int64_t width, int64_t ascent, int64_t descent) {
  TextPlacement at;
  at.left = x;
  // TA_CENTER (6) includes the right bit (2), so the whole field is compared.
  if ((align & TA_CENTER) == TA_CENTER) {
    at.left = x - width / 2;
  } else if ((align & TA_CENTER) == kTaRight) {
    at.left = x - width;
  }
  at.baseline = y + ascent;  // TA_TOP: y is the top of the cells
  if ((align & TA_BASELINE) == TA_BASELINE) {
    at.baseline = y;
  } else if ((align & TA_BASELINE) == kTaBottom) {
    // With y 100 and descent 20, the baseline is 80.
    at.baseline = y - descent;
  }
  return at;
}

}  // namespace text
