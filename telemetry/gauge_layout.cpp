/*
 * Turns the frame size and each surface's travel limits into pixel positions and integer fractions
 * stored in its SurfaceConfig, so that drawing a bar needs no layout work. One pass over the
 * vertical surfaces finds their largest Cdown and smallest Cup; a second lays them out on that
 * shared scale. The rudder is scaled on its own.
 */
#include "telemetry/gauge_layout.h"

#include <cassert>
#include <limits>

#include "telemetry/saturate.h"

namespace telemetry {

namespace {

__extension__ using Wide = __int128;

// Guards the rudder's span, which is 0 when Cdown equals Cup; its limits are checked only after
// the division.
int64_t quotient_or_zero(int64_t num, int64_t den) { return den == 0 ? 0 : num / den; }

// What the creation ensures of a configured surface; the scales below rely
// on it (f within the frame, every product inside 64 bits).
bool deflections_valid(const SurfaceConfig& c) { return c.Cup < 0 && c.Cdown > 0; }

// Zero denominators mark both sides as having no scale, while the rows and columns already laid
// out stay. Must run after the layout, which would overwrite the zeros.
void zero_scales(SurfaceConfig& c) {
  c.down_bar_num = c.down_den = c.down_defl_num = 0;
  c.up_bar_num = c.up_den = c.up_defl_num = 0;
}

void lay_out_vertical(SurfaceConfig& c, int64_t i, int64_t a, int64_t g, int64_t s, int64_t f, int64_t H,
                      int64_t max_cdown, int64_t min_cup) {
  // Columns follow the surface index, so an unconfigured surface leaves its gap. With a = 64 and g
  // = 179, index 2 spans columns 307 to 486.
  c.col_begin = saturate32(a * i + g * (i - 1));
  c.col_end = saturate32((a + g) * i);
  c.zero_row = saturate32(f + H / 20);
  c.down_bar_num = saturate32(f * c.Cdown);
  c.down_den = saturate32(max_cdown * (static_cast<int64_t>(c.down_end) - c.centre));
  c.down_defl_num = saturate32(max_cdown * c.Cdown);
  c.up_bar_num = saturate32((s - f) * c.Cup);
  c.up_den = saturate32(min_cup * (static_cast<int64_t>(c.up_end) - c.centre));
  c.up_defl_num = saturate32(min_cup * c.Cup);
}

void lay_out_rudder(SurfaceConfig& c, int64_t a, int64_t g, int64_t s, int64_t H) {
  const int64_t span = (static_cast<int64_t>(c.Cdown) - c.Cup) * 2;
  c.row_end = saturate32((19 * H) / 20);
  c.row_begin = saturate32(s + (2 * H) / 20);
  c.centre_col = saturate32((5 * g) / 2 + 3 * a);
  // The two sides share half of g: for g = 179, Cdown = 20 and Cup = -30 they get 35 and -53.
  c.down_bar_num = saturate32(quotient_or_zero(c.Cdown * g, span));
  c.down_den = saturate32(static_cast<int64_t>(c.down_end) - c.centre);
  c.down_defl_num = c.Cdown;
  c.up_bar_num = saturate32(quotient_or_zero(c.Cup * g, span));
  c.up_den = saturate32(static_cast<int64_t>(c.up_end) - c.centre);
  c.up_defl_num = c.Cup;
}

}  // namespace

void lay_out_gauges(SurfaceTable& surfaces, int32_t W, int32_t H) {
  assert(W >= 0 && H >= 0);
  int64_t max_cdown = std::numeric_limits<int32_t>::min();
  int64_t min_cup = std::numeric_limits<int32_t>::max();
  bool any_vertical = false, vertical_valid = true;
  for (int32_t i = left_aileron; i <= right_aileron; ++i) {
    const SurfaceConfig& c = surfaces[i];
    if (c.channel == 0) continue;
    any_vertical = true;
    vertical_valid = vertical_valid && deflections_valid(c);
    if (c.Cdown > max_cdown) max_cdown = c.Cdown;
    if (c.Cup < min_cup) min_cup = c.Cup;
  }

  const int64_t w = W, h = H;
  const int64_t a = w / 20;
  const int64_t g = (14 * w) / 100;
  const int64_t s = (34 * h) / 60;

  if (any_vertical) {
    // Never computed from the start values: with no vertical surface the
    // divisor would be meaningless. H x max_cdown x 34 can pass 64 bits.
    const Wide den = static_cast<Wide>(max_cdown - min_cup) * 60;
    const Wide num = static_cast<Wide>(h) * max_cdown * 34;
    // One surface out of its contract breaks the shared scale of them all.
    const int64_t f = vertical_valid ? static_cast<int64_t>(num / den) : 0;
    for (int32_t i = left_aileron; i <= right_aileron; ++i) {
      if (surfaces[i].channel == 0) continue;
      lay_out_vertical(surfaces[i], i, a, g, s, f, h, max_cdown, min_cup);
      if (!vertical_valid) zero_scales(surfaces[i]);
    }
  }
  if (surfaces[rudder].channel != 0) {
    lay_out_rudder(surfaces[rudder], a, g, s, h);
    if (!deflections_valid(surfaces[rudder])) zero_scales(surfaces[rudder]);
  }
}

}  // namespace telemetry
