/*
 * Builds one gauge frame in two stages linked only by the returned labels. render_gauges writes
 * pixels: the bars' rectangles are known before the copy and filled after it. draw_gauge_labels
 * then puts the numbers on a separate text surface.
 */
#include "telemetry/gauge_rendering.h"

#include <algorithm>
#include <array>
#include <span>

#include "telemetry/bar_fill.h"
#include "telemetry/picture_copy.h"

namespace telemetry {

GaugeLabels render_gauges(const PictureView& source, const FrameView& target, const SurfaceTable& surfaces,
                          const ChannelTable& channels) {
  const GaugeBars gauges = gauge_bars(surfaces, channels, target.width, target.height);
  const GaugeLabels& labels = gauges.labels;
  std::array<FrameRect, kSurfaceCount> covered;
  // labels.count bounds the bars as well, so entries of covered past it stay unset and must not
  // reach the copy.
  for (int32_t k = 0; k < labels.count; ++k) covered[k] = gauges.bars[k].rect;

  const FrameView common{target.bytes, target.pitch, std::min(target.width, source.width),
                         std::min(target.height, source.height)};
  copy_picture_around(source.bytes, source.pitch, common, std::span(covered.data(), static_cast<size_t>(labels.count)));
  for (int32_t k = 0; k < labels.count; ++k) fill_bar(target, gauges.bars[k].rect, gauges.bars[k].colour);
  return labels;
}

void draw_gauge_labels(text::DrawingContext* dc, const GaugeLabels& labels) {
  text::SetTextAlign(dc, text::TA_CENTER | text::TA_BASELINE);
  const text::RECT all{0, 0, 0x7FFF, 0x7FFF};
  text::FillRect(dc, &all, text::GetStockObject(text::BLACK_BRUSH));
  for (int32_t i = 0; i < labels.count; ++i) {
    const GaugeLabel& label = labels.items[i];
    // The longest number, -2147483648, takes 11 characters and a terminator, so 16 bytes hold any
    // deflection.
    char digits[16];
    const int len = text::wsprintfA(digits, "%d", label.deflection);
    text::TextOutA(dc, label.at.x, label.at.y, digits, len);
  }
}

}  // namespace telemetry
