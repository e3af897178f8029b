// The colour conversions that have SIMD versions, as one table chosen once
// from the processor's flags (base/cpu_flags.h), the way the text overlay's
// kernels are. Each entry gives exactly the plain version's bytes.
#pragma once

#include <cstdint>

#include "colour/planar_yuv_to_rgb32.h"
#include "colour/rgb_to_yuv420.h"
#include "colour/yuv420_to_rgb32.h"

namespace colour {

struct ColourDsp {
  void (*rgb32_to_yuv420)(const uint8_t* rgb, int pitch, int width, int height, const Yuv420Planes& out,
                          const RgbToYuvWeights& weights, int first, int last) = nullptr;
  void (*yuv420_to_rgb32)(const uint8_t* y, int y_pitch, const uint8_t* u, int u_pitch, const uint8_t* v, int v_pitch,
                          int width, int height, uint8_t* rgb, int pitch, const YuvToRgbWeights& weights, int first,
                          int last) = nullptr;
  void (*planar_yuv_to_rgb32)(const PlanarYuv& in, int width, int height, uint8_t* rgb, int pitch,
                              const YuvToRgbWeights& weights, int first, int last) = nullptr;
};

// The plain versions, with each one that flags (and this processor) allow in
// their place.
ColourDsp colour_dsp_for(uint32_t flags);

// The process's table: colour_dsp_for(base::cpu_flags()), filled on first
// use and never changed after.
const ColourDsp& colour_dsp();

// The versions the table chooses from (the AVX2 ones on x86 only; reach them
// through colour_dsp_for, which checks the processor).
void rgb32_to_yuv420_plain(const uint8_t* rgb, int pitch, int width, int height, const Yuv420Planes& out,
                           const RgbToYuvWeights& weights, int first, int last);
void rgb32_to_yuv420_avx2(const uint8_t* rgb, int pitch, int width, int height, const Yuv420Planes& out,
                          const RgbToYuvWeights& weights, int first, int last);
void yuv420_to_rgb32_plain(const uint8_t* y, int y_pitch, const uint8_t* u, int u_pitch, const uint8_t* v, int v_pitch,
                           int width, int height, uint8_t* rgb, int pitch, const YuvToRgbWeights& weights, int first,
                           int last);
void yuv420_to_rgb32_avx2(const uint8_t* y, int y_pitch, const uint8_t* u, int u_pitch, const uint8_t* v, int v_pitch,
                          int width, int height, uint8_t* rgb, int pitch, const YuvToRgbWeights& weights, int first,
                          int last);

void planar_yuv_to_rgb32_plain(const PlanarYuv& in, int width, int height, uint8_t* rgb, int pitch,
                               const YuvToRgbWeights& weights, int first, int last);
void planar_yuv_to_rgb32_avx2(const PlanarYuv& in, int width, int height, uint8_t* rgb, int pitch,
                              const YuvToRgbWeights& weights, int first, int last);

}  // namespace colour
