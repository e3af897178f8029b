/*
 * Fills the kernel table with the baseline versions, then replaces those for which the flags allow
 * a faster one.
 */
#include "text/text_dsp.h"

#include "base/cpu_flags.h"
#include "text/coverage_build.h"
#include "text/rgb32_blend.h"

namespace text {

TextDsp text_dsp_for(uint32_t flags) {
  // The mask lets a caller turn kernels off but not request one this processor lacks.
  flags &= base::cpu_flags();
  TextDsp dsp;
  dsp.coverage_region = build_coverage_region_16;
  dsp.blend = blend_rgb32_plain;
#if defined(__SSE2__)
  if (flags & base::kCpuSse2) dsp.blend = blend_rgb32_sse2;
#endif
#if defined(__x86_64__) || defined(__i386__)
  if (flags & base::kCpuAvx2) dsp.coverage_region = build_coverage_region_32;
#endif
  return dsp;
}

const TextDsp& text_dsp() {
  // A local static is initialised once, even when threads race here.
  static const TextDsp dsp = text_dsp_for(base::cpu_flags());
  return dsp;
}

}  // namespace text
