// The text overlay's kernels that have SIMD versions, as one table chosen
// once from the processor's flags (base/cpu_flags.h). The plain versions are
// the references: every other entry gives exactly their results.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/surface_layout.h"

namespace text {

struct TextDsp {
  // The coverage build of one region of frame pixels (coverage_build.h):
  // 16 byte lanes of generic vectors, or 32 with AVX2.
  void (*coverage_region)(const SurfaceView& surface, const PixelRect& region, uint8_t* coverage) = nullptr;
  // The blend (rgb32_blend.h): one pixel at a time, or four with SSE2.
  void (*blend)(const uint8_t* coverage, int32_t frame_width, int32_t frame_height, const PixelRect& region,
                uint8_t* frame, ptrdiff_t pitch, uint32_t text_colour, uint32_t halo_colour) = nullptr;
};

// The plain kernels, with each one that flags (and this processor) allow in
// their place.
TextDsp text_dsp_for(uint32_t flags);

// The process's table: text_dsp_for(base::cpu_flags()), filled on first use
// and never changed after.
const TextDsp& text_dsp();

}  // namespace text
