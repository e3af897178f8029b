// A picture turned and mirrored as its display matrix says: the stored RGB32
// picture (rows a pitch apart, bottom line first) copied into the picture as
// displayed, or back. Whole 32-bit pixels move, nothing is converted, so a
// picture turned there and back is the same bytes.
#pragma once

#include <cstdint>

#include "base/display_orientation.h"

namespace colour {

// `from` is width x height; `to` is o.displayed_size() of it and must not
// overlap it. Pitches are in bytes and may be negative.
void reorient_rgb32(const uint8_t* from, int64_t from_pitch, int32_t width, int32_t height,
                    const base::DisplayOrientation& o, uint8_t* to, int64_t to_pitch);

}  // namespace colour
