// Laying a drawing over a picture, from two renders of it: one on a canvas
// of black, one on a canvas of white (background_clip.h).
//
// The module mixes a pixel p with its colours in 64ths: each channel becomes
// (p k + T) >> 6, where k = 64 - t - h is the share of the picture left and
// T = t text + h halo (bars: k = 0, the colour itself). Over black that is
// b = T >> 6, over white (255 k + T) >> 6 = b + 4k - 1 or b + 4k, so the
// difference gives k exactly, and whether T's remainder r = T - 64 b is
// below k. Where the colours' channels are 0 or 255, as all of the module's
// are, T = 255 m with m = (b + 1) / 4 gives r exactly, and the mix over any
// picture comes out as the module's own; for other colours r is kept in the
// range the white render leaves, which is within one level.
#pragma once

#include <cstdint>

namespace compose {

// Full opacity, in 256ths.
constexpr int kOpaque = 256;

// 0 to 1 as 256ths, rounded.
int opacity_weight(double opacity);

// One row of `width` RGB32 pixels of a picture (blue, green, red, a fourth
// byte kept as it is) and the same row of the drawing over black and over
// white. Where the two renders show nothing drawn, the picture's pixel is
// left alone; elsewhere it becomes the drawing mixed over it, then mixed
// with what it was in the share opacity / 256 (0 to 256), rounded.
void lay_drawing_row(const uint8_t* over_black, const uint8_t* over_white, uint8_t* picture, int width, int opacity);

// One row of straight-alpha pixels (colour/alpha_recovery.h) faded to opacity /
// 256 of their alpha, rounded; a pixel whose alpha becomes 0 becomes four
// zero bytes.
void fade_alpha_row(uint8_t* row, int width, int opacity);

}  // namespace compose
