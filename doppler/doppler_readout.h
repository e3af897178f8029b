// The Doppler line on the text surface: the peak bin and the speed.
#pragma once

#include <cstdint>

#include "text/drawing_context.h"

namespace doppler {

// Clears the text surface and writes kDopplerFormat with the peak and the
// speed, left-aligned at x on the baseline kDopplerBaseline (text units).
void draw_doppler_readout(text::DrawingContext* dc, int32_t peak, int32_t speed, int32_t x);

}  // namespace doppler
