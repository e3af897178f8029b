/*
 * Turns a one-bit text surface, 8 x 8 surface pixels to a frame pixel, into a map of text and halo
 * counts. The reference build visits every frame pixel and looks bytes up in tables. The fast
 * build wipes the regions of the last build, finds the frame pixels that each drawn rectangle can
 * affect, and runs the region kernel of the given TextDsp on those. Its returned regions have to
 * come back as previous in the next call, or old entries stay in the map.
 */
#include "text/coverage_build.h"

// 32-byte vectors live only inside the AVX2 build of the region kernel, all
// inlined there; no function passes them across an ABI boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <cassert>
#include <cstring>

#include "text/coverage_lanes.h"
#include "text/coverage_tables.h"

namespace text {

void build_coverage_reference(const SurfaceView& surface, uint8_t* coverage) {
  // The last pixel, x = W - 1, loads four bytes from column W up to column W + 3, hence the 4.
  assert(surface.bits != nullptr && surface.pitch >= surface.frame_width + 4);
  const int32_t w = surface.frame_width;
  const int32_t h = surface.frame_height;
  uint8_t* out = coverage;
  for (int32_t y = 0; y < h; ++y) {
    const int64_t y0 = 8 * int64_t{y} + 12;
    for (int32_t x = 0; x < w; ++x, out += 2) {
      const int32_t c = x + 2;
      // Lines b = -8..15 at index b + 8.
      const uint8_t* line[24];
      uint32_t any = 0;
      for (int i = 0; i < 24; ++i) {
        line[i] = surface.bits + (y0 - 8 + i) * surface.pitch;
        uint32_t three;
        std::memcpy(&three, line[i] + c - 1, 4);  // the margin keeps the fourth byte inside the line
        any |= three & 0x00FFFFFFu;               // little-endian: the first three bytes
      }
      if (any == 0) {
        out[0] = 0;
        out[1] = 0;
        continue;
      }
      int32_t t = 0;
      for (int i = 8; i < 16; ++i) t += bit_count[line[i][c]];
      uint8_t cm[24], lm[24], rm[24], fm[24];
      for (int i = 0; i < 24; ++i) {
        // The centre byte counts as all or nothing, while a side byte spreads one way only: 0x10
        // gives 0x1F on the left and 0xF0 on the right.
        cm[i] = line[i][c] != 0 ? 0xFF : 0;
        lm[i] = fill_down[line[i][c - 1]];
        rm[i] = fill_up[line[i][c + 1]];
        fm[i] = static_cast<uint8_t>(cm[i] | lm[i] | rm[i]);
      }
      int32_t d = 0;
      // As j grows the mask reaches further up and less far down: j = 0 takes F from b = -1 and C
      // up to 14, j = 7 takes F from -8 and no C at all.
      for (int j = 0; j < 8; ++j) {
        uint8_t a = rm[14 + 8];
        for (int b = -1 - j; b <= 7; ++b) a |= fm[b + 8];
        for (int b = 8; b <= 14 - j; ++b) a |= cm[b + 8];
        for (int b = 8 + j; b <= 15; ++b) a |= lm[b + 8];
        d += bit_count[a];
      }
      out[0] = static_cast<uint8_t>(t);
      // Never negative: one set bit in the block makes its C 0xFF, which fills all eight masks, so
      // d is 64 and t = 1 gives h = 63. With t = 0, h is simply d.
      out[1] = static_cast<uint8_t>(d - t);
    }
  }
}

namespace {

// Plain division rounds toward zero and would put -1 in column 0; this gives -1 for -1 and -8, and
// -2 for -9.
int32_t floor_div8(int64_t v) { return static_cast<int32_t>(v >= 0 ? v / 8 : -((-v + 7) / 8)); }

}  // namespace

PixelRect coverage_region(const PixelRect& surface_rect, int32_t frame_width, int32_t frame_height) {
  if (surface_rect.empty() || frame_width <= 0 || frame_height <= 0) return {};
  // Pixel x reads byte columns x + 1 .. x + 3; row y reads lines 8y + 4 .. 8y + 27.
  const int64_t first_byte = floor_div8(surface_rect.left);
  const int64_t last_byte = floor_div8(int64_t{surface_rect.right} - 1);
  const int64_t x0 = first_byte - 3;
  const int64_t x1 = last_byte;                                                // exclusive: x + 1 <= last_byte
  const int64_t y0 = -int64_t{floor_div8(-(int64_t{surface_rect.top} - 27))};  // ceil((top - 27) / 8)
  const int64_t y1 = int64_t{floor_div8(int64_t{surface_rect.bottom} - 1 - 4)} + 1;
  PixelRect r{static_cast<int32_t>(x0 < 0 ? 0 : x0), static_cast<int32_t>(y0 < 0 ? 0 : y0),
              static_cast<int32_t>(x1 > frame_width ? frame_width : x1),
              static_cast<int32_t>(y1 > frame_height ? frame_height : y1)};
  return r.empty() ? PixelRect{} : r;
}

void build_coverage_region_16(const SurfaceView& surface, const PixelRect& region, uint8_t* coverage) {
  CoverageLanes<16>::build(surface, region, coverage);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void build_coverage_region_32(const SurfaceView& surface, const PixelRect& region,
                                                              uint8_t* coverage) {
  CoverageLanes<32>::build(surface, region, coverage);
}
#else
void build_coverage_region_32(const SurfaceView& surface, const PixelRect& region, uint8_t* coverage) {
  CoverageLanes<32>::build(surface, region, coverage);
}
#endif

void build_coverage_region(const SurfaceView& surface, const PixelRect& region, uint8_t* coverage,
                           const TextDsp& dsp) {
  assert(surface.bits != nullptr && surface.pitch >= surface_pitch(surface.frame_width));
  assert(region.empty() || (region.left >= 0 && region.top >= 0 && region.right <= surface.frame_width &&
                            region.bottom <= surface.frame_height));
  if (region.empty()) return;
  dsp.coverage_region(surface, region, coverage);
}

RectSet build_coverage_fast(const SurfaceView& surface, const RectSet& drawn, const RectSet& previous,
                            uint8_t* coverage, const TextDsp& dsp) {
  // The wipe has to come before the build: an old region may overlap a new one, and wiping later
  // would erase fresh entries.
  const size_t row_stride = 2 * static_cast<size_t>(surface.frame_width);
  // Outside the last build's regions the map is (0, 0) already; wipe those
  // regions too, then build the new ones.
  for (const PixelRect& r : previous)
    for (int32_t y = r.top; y < r.bottom; ++y)
      std::memset(coverage + static_cast<size_t>(y) * row_stride + 2 * static_cast<size_t>(r.left), 0,
                  2 * static_cast<size_t>(r.right - r.left));
  RectSet regions;
  for (const PixelRect& r : drawn) regions.add(coverage_region(r, surface.frame_width, surface.frame_height));
  for (const PixelRect& r : regions) build_coverage_region(surface, r, coverage, dsp);
  return regions;
}

}  // namespace text
