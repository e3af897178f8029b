// The platform-named calls of drawing_context.h, over the memory context.
#include "text/drawing_context.h"
#include "text/memory_context.h"

namespace text {

namespace {
const int kBlackBrush = 0;
}  // namespace

HBRUSH GetStockObject(StockObject which) { return which == BLACK_BRUSH ? &kBlackBrush : nullptr; }

uint32_t SetTextAlign(DrawingContext* dc, uint32_t align) { return dc != nullptr ? dc->set_text_align(align) : 0; }

int FillRect(DrawingContext* dc, const RECT* rect, HBRUSH brush) {
  if (dc == nullptr || rect == nullptr || brush != &kBlackBrush) return 0;
  dc->fill_black(*rect);
  return 1;
}

bool TextOutA(DrawingContext* dc, int32_t x, int32_t y, const char* text, int32_t count) {
  return dc != nullptr && dc->text_out(x, y, text, count);
}

// Drawing is synchronous: everything is in the surface's memory already.
bool GdiFlush() { return true; }

}  // namespace text
