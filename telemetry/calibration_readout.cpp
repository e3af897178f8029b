/*
 * Redraws the whole readout on each call: it sets the alignment, blacks out the surface, then
 * writes one line per channel from the table.
 */
#include "telemetry/calibration_readout.h"

namespace telemetry {

void draw_calibration_readout(text::DrawingContext* dc, const ChannelTable& channels, int32_t x) {
  text::SetTextAlign(dc, text::TA_LEFT | text::TA_BASELINE);
  const text::RECT all{0, 0, 0x7FFF, 0x7FFF};
  text::FillRect(dc, &all, text::GetStockObject(text::BLACK_BRUSH));
  // Counts of 0, -1 and -2 write no line and leave the surface cleared.
  for (int32_t k = 1; k <= channels.channel_count && k <= kChannelSlots; ++k) {
    char line[64];  // the longest line is 41 characters
    const int len = text::wsprintfA(line, "Ch%d: %8d %8d %8d", k, channels.value[k], channels.min[k], channels.max[k]);
    text::TextOutA(dc, x, 128 * k, line, len);
  }
}

}  // namespace telemetry
