/*
 * Blackens the whole surface before writing, so nothing of the previous frame's line remains; the
 * filter flushes and blends the surface after this returns.
 */
#include "doppler/doppler_readout.h"

#include "doppler/speed_readout.h"

namespace doppler {

void draw_doppler_readout(text::DrawingContext* dc, int32_t peak, int32_t speed, int32_t x) {
  text::SetTextAlign(dc, text::TA_LEFT | text::TA_BASELINE);
  const text::RECT whole{0, 0, 0x7FFF, 0x7FFF};
  text::FillRect(dc, &whole, text::GetStockObject(text::BLACK_BRUSH));
  char line[kDopplerLineCapacity];
  const int length = text::wsprintfA(line, kDopplerFormat, peak, speed);
  text::TextOutA(dc, x, kDopplerBaseline, line, length);
}

}  // namespace doppler
