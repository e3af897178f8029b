/*
 * Fills a table of conversion functions, plain versions first and AVX2 ones over them where
 * allowed, and keeps one such table for the process.
 */
#include "colour/colour_dsp.h"

#include "base/cpu_flags.h"

namespace colour {

ColourDsp colour_dsp_for(uint32_t flags) {
  // A caller can narrow the choice but not widen it.
  flags &= base::cpu_flags();
  ColourDsp dsp;
  dsp.rgb32_to_yuv420 = rgb32_to_yuv420_plain;
  dsp.yuv420_to_rgb32 = yuv420_to_rgb32_plain;
  dsp.planar_yuv_to_rgb32 = planar_yuv_to_rgb32_plain;
#if defined(__x86_64__) || defined(__i386__)
  if (flags & base::kCpuAvx2) {
    dsp.rgb32_to_yuv420 = rgb32_to_yuv420_avx2;
    dsp.yuv420_to_rgb32 = yuv420_to_rgb32_avx2;
    dsp.planar_yuv_to_rgb32 = planar_yuv_to_rgb32_avx2;
  }
#endif
  return dsp;
}

const ColourDsp& colour_dsp() {
  static const ColourDsp dsp = colour_dsp_for(base::cpu_flags());
  return dsp;
}

}  // namespace colour
