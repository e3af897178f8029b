/*
 * Turns channel values into coloured bars and label positions, using ratios stored in each
 * SurfaceConfig, so the layout must be computed first. measure picks the side of centre and scales
 * the offset; vertical_bar and rudder_bar place the result, and gauge_bars pairs it with its
 * label. draw_gauge_bars paints the bars and hands the labels back for the caller to write.
 */
#include "telemetry/gauge_bars.h"

#include <cassert>

#include "telemetry/bar_fill.h"
#include "telemetry/saturate.h"

namespace telemetry {

namespace {

struct Offset {
  bool down = false;
  int64_t length = 0;  // pixels, on the side's own direction
  int32_t deflection = 0;
};

// With centre 0, up_end -400, down_end 400, down_bar_num 4080, down_den 8000 and down_defl_num
// 400, a value of 200 gives length 102 and deflection 10.
Offset measure(const SurfaceConfig& c, int32_t value) {
  const int64_t d = static_cast<int64_t>(value) - c.centre;
  Offset o;
  // The denominators carry the travel's direction, so reversed travel tests
  // the sign the other way; an offset of 0 is on the up side.
  o.down = (c.up_end < c.down_end && d > 0) || (c.up_end >= c.down_end && d < 0);
  const int64_t bar_num = o.down ? c.down_bar_num : c.up_bar_num;
  const int64_t defl_num = o.down ? c.down_defl_num : c.up_defl_num;
  const int64_t den = o.down ? c.down_den : c.up_den;
  if (den != 0) {
    // |num x d| < 2^31 x 2^32: no 64-bit overflow, and never INT64_MIN / -1.
    // A length past the 32-bit range is only ever clipped away.
    o.length = saturate32(bar_num * d / den);
    o.deflection = saturate32(defl_num * d / den);
  }
  return o;
}

}  // namespace

GaugeBar vertical_bar(const SurfaceConfig& c, int32_t value) {
  const Offset o = measure(c, value);
  GaugeBar bar;
  bar.deflection = o.deflection;
  bar.rect.col_begin = c.col_begin;
  bar.rect.col_end = c.col_end;
  if (o.down) {
    // Row 0 is the bottom line in host frames, so this side runs to lower rows: zero_row 240 and
    // length 102 fill rows 138 to 239.
    bar.rect.row_begin = c.zero_row - o.length;
    bar.rect.row_end = c.zero_row;
    bar.colour = kGreen;
  } else {
    bar.rect.row_begin = c.zero_row;
    bar.rect.row_end = c.zero_row + o.length;
    bar.colour = kRed;
  }
  // A length of 0 leaves row_begin at zero_row on either side, so the line does not jump when the
  // sign changes.
  if (bar.rect.row_end == bar.rect.row_begin) {
    bar.rect.row_end = bar.rect.row_begin + 1;
    bar.colour = kGreen;
  }
  return bar;
}

GaugeBar rudder_bar(const SurfaceConfig& c, int32_t value) {
  const Offset o = measure(c, value);
  GaugeBar bar;
  bar.deflection = o.deflection;
  bar.rect.row_begin = c.row_begin;
  bar.rect.row_end = c.row_end;
  if (o.down) {
    bar.rect.col_begin = c.centre_col;
    bar.rect.col_end = c.centre_col + o.length;
    bar.colour = kGreen;
  } else {
    // With Cup below 0 and Cdown above it, length is negative here and adding it moves left:
    // centre_col 639 and length -22 fill columns 617 to 638.
    bar.rect.col_begin = c.centre_col + o.length;
    bar.rect.col_end = c.centre_col;
    bar.colour = kRed;
  }
  if (bar.rect.col_end == bar.rect.col_begin) {
    bar.rect.col_end = bar.rect.col_begin + 1;
    bar.colour = kGreen;
  }
  return bar;
}

LabelPosition vertical_label_position(const SurfaceConfig& c, int32_t H) {
  // Text units are eighths of a pixel. Columns 64 to 243 give x = 1232, their middle plus half a
  // pixel.
  const int64_t x = ((static_cast<int64_t>(c.col_begin) + c.col_end) * 8 + 8) / 2;
  const int64_t y = (static_cast<int64_t>(H) - c.zero_row) * 8 - 8;
  return {saturate32(x), saturate32(y)};
}

LabelPosition rudder_label_position(const SurfaceConfig& c, int32_t H) {
  const int64_t x = static_cast<int64_t>(c.centre_col) * 8 + 24;
  // The height is one sixth of the way from row_begin to row_end: rows 480 to 684 with H = 720
  // give 5760 - 4112 = 1648.
  const int64_t y =
      static_cast<int64_t>(H) * 8 - ((static_cast<int64_t>(c.row_end) + 5 * static_cast<int64_t>(c.row_begin)) * 8) / 6;
  return {saturate32(x), saturate32(y)};
}

GaugeBars gauge_bars(const SurfaceTable& surfaces, const ChannelTable& channels, int32_t width, int32_t height) {
  GaugeBars out;
  auto configured = [](const SurfaceConfig& c) { return c.channel >= 1 && c.channel <= kChannelSlots; };
  auto add = [&](const GaugeBar& bar, LabelPosition at) {
    // One index serves bar and label, so skipped surfaces leave no gaps, and a label stays even
    // when its bar is clipped away.
    const int32_t k = out.labels.count++;
    out.bars[k] = bar;
    out.bars[k].rect = clip_to_frame(bar.rect, width, height);
    out.labels.items[k] = {bar.deflection, at};
  };
  for (int32_t i = left_aileron; i <= right_aileron; ++i) {
    const SurfaceConfig& c = surfaces[i];
    if (configured(c)) add(vertical_bar(c, channels.value[c.channel]), vertical_label_position(c, height));
  }
  const SurfaceConfig& r = surfaces[rudder];
  if (configured(r)) add(rudder_bar(r, channels.value[r.channel]), rudder_label_position(r, height));
  return out;
}

GaugeLabels draw_gauge_bars(const FrameView& frame, const SurfaceTable& surfaces, const ChannelTable& channels) {
  const GaugeBars g = gauge_bars(surfaces, channels, frame.width, frame.height);
  for (int32_t k = 0; k < g.labels.count; ++k) fill_bar(frame, g.bars[k].rect, g.bars[k].colour);
  return g.labels;
}

}  // namespace telemetry
