// The overlay alone, with its alpha, from two renders of one frame: one over
// a black picture, one over a white one.
//
// Whatever the module draws is, per channel, a mix p' = p (1 - a) + c a of
// the picture p with a colour c in a share a: bars have a = 1, text and halo
// the share of their coverage, untouched pixels a = 0. Over black p' = c a;
// over white p' = 255 (1 - a) + c a. So the difference of the two renders is
// 255 (1 - a), which gives the alpha without knowing which pixels were drawn,
// and the render over black is the premultiplied colour.
#pragma once

#include <cstdint>

namespace colour {

// One row of `width` RGB32 pixels (blue, green, red, a fourth byte that is
// ignored) rendered over black and over white; `out` gets blue, green, red
// of the overlay's straight (not premultiplied) colour and its alpha in the
// fourth byte. Pixels with alpha 0 are written as four zero bytes. `out` may
// be either input row.
void recover_alpha_row(const uint8_t* over_black, const uint8_t* over_white, uint8_t* out, int width);

}  // namespace colour
