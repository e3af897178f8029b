// Mixes an RGB32 frame with a text colour and a halo colour by a coverage map
// of (t, h) entries in 64ths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/surface_layout.h"

namespace text {

// Each of blue, green and red of a pixel with entry (t, h) becomes
// (value * (64 - t - h) + t * text + h * halo) >> 6. With t + h <= 64 and
// every value <= 255 the sum stays below 64 * 256, so the shift gives a byte.
inline uint8_t blend_channel(uint32_t value, uint32_t t, uint32_t h, uint32_t text, uint32_t halo) {
  return static_cast<uint8_t>((value * (64 - t - h) + t * text + h * halo) >> 6);
}

// Blends the coverage lines region.top .. region.bottom - 1, columns
// region.left .. region.right - 1, into the frame; coverage line r lands on
// memory row H - 1 - r (RGB32 rows start at the bottom of the picture).
// Entries (0, 0) leave all 4 bytes alone; the fourth byte is never written.
// Colours are 0xRRGGBB. Pass {0, 0, W, H} for the whole map.
// Runs the blend of the process's table (text_dsp.h).
void blend_rgb32(const uint8_t* coverage, int32_t frame_width, int32_t frame_height, const PixelRect& region,
                 uint8_t* frame, ptrdiff_t pitch, uint32_t text_colour, uint32_t halo_colour);

// The blend one pixel at a time (the reference), and four at a time with
// SSE2 (x86 only: reach it through text_dsp_for, which checks the processor).
void blend_rgb32_plain(const uint8_t* coverage, int32_t frame_width, int32_t frame_height, const PixelRect& region,
                       uint8_t* frame, ptrdiff_t pitch, uint32_t text_colour, uint32_t halo_colour);
void blend_rgb32_sse2(const uint8_t* coverage, int32_t frame_width, int32_t frame_height, const PixelRect& region,
                      uint8_t* frame, ptrdiff_t pitch, uint32_t text_colour, uint32_t halo_colour);

}  // namespace text
