// Where each configured gauge lies in the frame and the integer scales that
// turn a pulse offset into a bar length and a deflection. Five vertical gauges
// side by side share one zero row and one scale; the rudder's horizontal bar
// above them has its own.
//
// Rows count from the first row in memory (the picture's bottom line).
// Products are formed in 64 bits (128 for the down span) and taken back to
// 32 bits: the exact 32-bit results wherever those were in range, saturated
// where they were not.
#pragma once

#include <cstdint>

#include "telemetry/surface_config.h"

namespace telemetry {

// Fills the geometry fields of every surface whose channel is not 0; the
// others are left as they are. Expects Cup < 0 < Cdown on configured
// surfaces, as the creation ensures. A table that breaks this still gets its
// columns and rows, but zero scales (the bar and deflection numerators and
// denominators), so nothing is drawn from it: every vertical gauge when one
// vertical surface breaks it (they share one scale), the rudder's when the
// rudder does.
void lay_out_gauges(SurfaceTable& surfaces, int32_t W, int32_t H);

}  // namespace telemetry
