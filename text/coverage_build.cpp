#include "text/coverage_build.h"

#include <cassert>
#include <cstring>

#include "text/coverage_tables.h"

void build_coverage_reference(const SurfaceView& surface, uint8_t* coverage) {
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
        any |= three & 0x00FFFFFFu;  // little-endian: the first three bytes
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
        cm[i] = line[i][c] != 0 ? 0xFF : 0;
        lm[i] = fill_down[line[i][c - 1]];
        rm[i] = fill_up[line[i][c + 1]];
        fm[i] = static_cast<uint8_t>(cm[i] | lm[i] | rm[i]);
      }
      int32_t d = 0;
      for (int j = 0; j < 8; ++j) {
        uint8_t a = rm[14 + 8];
        for (int b = -1 - j; b <= 7; ++b) a |= fm[b + 8];
        for (int b = 8; b <= 14 - j; ++b) a |= cm[b + 8];
        for (int b = 8 + j; b <= 15; ++b) a |= lm[b + 8];
        d += bit_count[a];
      }
      out[0] = static_cast<uint8_t>(t);
      out[1] = static_cast<uint8_t>(d - t);
    }
  }
}

namespace {

int32_t floor_div8(int64_t v) { return static_cast<int32_t>(v >= 0 ? v / 8 : -((-v + 7) / 8)); }

}  // namespace

PixelRect coverage_region(const PixelRect& surface_rect, int32_t frame_width, int32_t frame_height) {
  if (surface_rect.empty() || frame_width <= 0 || frame_height <= 0) return {};
  // Pixel x reads byte columns x + 1 .. x + 3; row y reads lines 8y + 4 .. 8y + 27.
  const int64_t first_byte = floor_div8(surface_rect.left);
  const int64_t last_byte = floor_div8(int64_t{surface_rect.right} - 1);
  const int64_t x0 = first_byte - 3;
  const int64_t x1 = last_byte;  // exclusive: x + 1 <= last_byte
  const int64_t y0 = -int64_t{floor_div8(-(int64_t{surface_rect.top} - 27))};  // ceil((top - 27) / 8)
  const int64_t y1 = int64_t{floor_div8(int64_t{surface_rect.bottom} - 1 - 4)} + 1;
  PixelRect r{static_cast<int32_t>(x0 < 0 ? 0 : x0), static_cast<int32_t>(y0 < 0 ? 0 : y0),
              static_cast<int32_t>(x1 > frame_width ? frame_width : x1),
              static_cast<int32_t>(y1 > frame_height ? frame_height : y1)};
  return r.empty() ? PixelRect{} : r;
}

namespace {

// Sixteen byte lanes: lane k is frame pixel x0 + k.
using V8 = uint8_t __attribute__((vector_size(16)));
using V64 = uint64_t __attribute__((vector_size(16)));

V8 load16(const uint8_t* p) {
  V8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
bool is_zero(V8 v) {
  const V64 w = reinterpret_cast<V64>(v);
  return (w[0] | w[1]) == 0;
}
// The tables, computed lane-wise: 0xFF for a set byte, fill_down, fill_up, bit_count.
V8 nonzero(V8 v) { return reinterpret_cast<V8>(v != 0); }
V8 fill_down_lanes(V8 v) {
  V64 w = reinterpret_cast<V64>(v);
  w |= (w >> 1) & 0x7F7F7F7F7F7F7F7Full;
  w |= (w >> 2) & 0x3F3F3F3F3F3F3F3Full;
  w |= (w >> 4) & 0x0F0F0F0F0F0F0F0Full;
  return reinterpret_cast<V8>(w);
}
V8 fill_up_lanes(V8 v) {
  V64 w = reinterpret_cast<V64>(v);
  w |= (w << 1) & 0xFEFEFEFEFEFEFEFEull;
  w |= (w << 2) & 0xFCFCFCFCFCFCFCFCull;
  w |= (w << 4) & 0xF0F0F0F0F0F0F0F0ull;
  return reinterpret_cast<V8>(w);
}
V8 bit_count_lanes(V8 v) {
  V64 w = reinterpret_cast<V64>(v);
  w = w - ((w >> 1) & 0x5555555555555555ull);
  w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
  w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return reinterpret_cast<V8>(w);
}

// What one block row (8 surface lines) contributes, as the row above, the
// pixel's own row and the row below: suffix ORs of F and L, prefix ORs of C,
// R on line 6 (b = 14 for the row above it) and the text count.
struct BlockLanes {
  V8 f_from[8];   // F of lines i..7
  V8 c_upto[7];   // C of lines 0..i
  V8 l_from[8];   // L of lines i..7
  V8 r6;
  V8 t;
  bool any;
};

void load_block(const SurfaceView& s, int32_t block, int32_t x0, BlockLanes& out) {
  const uint8_t* p = s.bits + (8 * int64_t{block} + 12) * s.pitch + x0 + 1;
  V8 left[8], centre[8], right[8];
  V8 any = {};
  for (int i = 0; i < 8; ++i, p += s.pitch) {
    left[i] = load16(p);
    centre[i] = load16(p + 1);
    right[i] = load16(p + 2);
    any |= left[i] | centre[i] | right[i];
  }
  // An empty block row keeps stale lanes; store_entries reads zeros instead.
  out.any = !is_zero(any);
  if (!out.any) return;
  out.t = V8{};
  V8 f[8], c[8], l[8];
  for (int i = 0; i < 8; ++i) {
    c[i] = nonzero(centre[i]);
    l[i] = fill_down_lanes(left[i]);
    const V8 r = fill_up_lanes(right[i]);
    if (i == 6) out.r6 = r;
    f[i] = c[i] | l[i] | r;
    out.t += bit_count_lanes(centre[i]);
  }
  out.f_from[7] = f[7];
  out.l_from[7] = l[7];
  for (int i = 6; i >= 0; --i) {
    out.f_from[i] = out.f_from[i + 1] | f[i];
    out.l_from[i] = out.l_from[i + 1] | l[i];
  }
  out.c_upto[0] = c[0];
  for (int i = 1; i < 7; ++i) out.c_upto[i] = out.c_upto[i - 1] | c[i];
}

const BlockLanes kEmptyBlock{};

void store_entries(const BlockLanes& above_lanes, const BlockLanes& own_lanes, const BlockLanes& below_lanes,
                   uint8_t* out, int32_t count) {
  alignas(16) uint8_t pairs[32];
  if (!above_lanes.any && !own_lanes.any && !below_lanes.any) {
    std::memset(out, 0, 2 * static_cast<size_t>(count));
    return;
  }
  const BlockLanes& above = above_lanes.any ? above_lanes : kEmptyBlock;
  const BlockLanes& own = own_lanes.any ? own_lanes : kEmptyBlock;
  const BlockLanes& below = below_lanes.any ? below_lanes : kEmptyBlock;
  // Lines b = -1-j..-1 are lines 7-j..7 of the row above, b = 0..7 the own
  // row, b = 8.. the row below from its line 0.
  const V8 base = own.f_from[0] | below.r6;
  V8 d = {};
  for (int j = 0; j < 8; ++j) {
    V8 a = base | above.f_from[7 - j] | below.l_from[j];
    if (j < 7) a |= below.c_upto[6 - j];
    d += bit_count_lanes(a);
  }
  const V8 t = own.t;
  const V8 h = d - t;
  const V8 lo = __builtin_shuffle(t, h, V8{0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23});
  const V8 hi = __builtin_shuffle(t, h, V8{8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31});
  std::memcpy(pairs, &lo, 16);
  std::memcpy(pairs + 16, &hi, 16);
  std::memcpy(out, pairs, 2 * static_cast<size_t>(count));
}

}  // namespace

void build_coverage_region(const SurfaceView& surface, const PixelRect& region, uint8_t* coverage) {
  assert(surface.bits != nullptr && surface.pitch >= surface_pitch(surface.frame_width));
  assert(region.empty() || (region.left >= 0 && region.top >= 0 && region.right <= surface.frame_width &&
                            region.bottom <= surface.frame_height));
  if (region.empty()) return;
  const size_t row_stride = 2 * static_cast<size_t>(surface.frame_width);
  BlockLanes blocks[3];
  // Column strips of 16 pixels, each walked down its rows with the three
  // block rows it needs rotating, so each block row is loaded once per strip.
  for (int32_t x0 = region.left; x0 < region.right; x0 += 16) {
    const int32_t count = region.right - x0 < 16 ? region.right - x0 : 16;
    int above = 0, own = 1, below = 2;
    load_block(surface, region.top - 1, x0, blocks[above]);
    load_block(surface, region.top, x0, blocks[own]);
    uint8_t* out = coverage + static_cast<size_t>(region.top) * row_stride + 2 * static_cast<size_t>(x0);
    for (int32_t y = region.top; y < region.bottom; ++y, out += row_stride) {
      load_block(surface, y + 1, x0, blocks[below]);
      store_entries(blocks[above], blocks[own], blocks[below], out, count);
      const int spare = above;
      above = own;
      own = below;
      below = spare;
    }
  }
}

PixelRect build_coverage_fast(const SurfaceView& surface, const PixelRect& drawn, const PixelRect& previous,
                              uint8_t* coverage) {
  const PixelRect region = coverage_region(drawn, surface.frame_width, surface.frame_height);
  const size_t row_stride = 2 * static_cast<size_t>(surface.frame_width);
  // Wipe what the last build may have left outside the new region.
  if (!previous.empty()) {
    for (int32_t y = previous.top; y < previous.bottom; ++y) {
      uint8_t* row = coverage + static_cast<size_t>(y) * row_stride;
      const bool inside = !region.empty() && y >= region.top && y < region.bottom;
      auto wipe = [row](int32_t from, int32_t to) {
        if (to > from) std::memset(row + 2 * static_cast<size_t>(from), 0, 2 * static_cast<size_t>(to - from));
      };
      if (!inside) {
        wipe(previous.left, previous.right);
      } else {
        wipe(previous.left, region.left < previous.right ? region.left : previous.right);
        wipe(region.right > previous.left ? region.right : previous.left, previous.right);
      }
    }
  }
  build_coverage_region(surface, region, coverage);
  return region;
}
