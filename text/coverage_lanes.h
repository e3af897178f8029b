// The region kernel of the coverage build, N frame pixels at a time (N = 16
// or 32 byte lanes; lane k is pixel x0 + k). The table lookups become bit
// tricks on whole vectors, so that no lane needs a table:
//   bit_count: the usual pairwise sum within each byte;
//   fill_down: smear the highest set bit toward bit 0;
//   fill_up:   smear the lowest set bit toward bit 7.
// Internal to coverage_build.cpp, which instantiates it once per target.
#pragma once

#include <cstdint>
#include <cstring>

#include "text/surface_layout.h"

#define QV_LANES_INLINE inline __attribute__((always_inline))

namespace text {

// The attribute takes no template argument, hence one specialisation a width.
template <int N>
struct LaneTypes;
template <>
struct LaneTypes<16> {
  typedef uint8_t V8 __attribute__((vector_size(16)));
  typedef uint64_t V64 __attribute__((vector_size(16)));
};
template <>
struct LaneTypes<32> {
  typedef uint8_t V8 __attribute__((vector_size(32)));
  typedef uint64_t V64 __attribute__((vector_size(32)));
};

template <int N>
struct CoverageLanes {
  using V8 = typename LaneTypes<N>::V8;
  using V64 = typename LaneTypes<N>::V64;
  using V16 = typename LaneTypes<16>::V8;

  static QV_LANES_INLINE V8 load(const uint8_t* p) {
    V8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static QV_LANES_INLINE bool is_zero(V8 v) {
    const V64 w = reinterpret_cast<V64>(v);
    uint64_t any = 0;
    for (int i = 0; i < N / 8; ++i) any |= w[i];
    return any == 0;
  }
  static QV_LANES_INLINE V8 nonzero(V8 v) { return reinterpret_cast<V8>(v != 0); }
  static QV_LANES_INLINE V8 fill_down(V8 v) {
    V64 w = reinterpret_cast<V64>(v);
    w |= (w >> 1) & 0x7F7F7F7F7F7F7F7Full;
    w |= (w >> 2) & 0x3F3F3F3F3F3F3F3Full;
    w |= (w >> 4) & 0x0F0F0F0F0F0F0F0Full;
    return reinterpret_cast<V8>(w);
  }
  static QV_LANES_INLINE V8 fill_up(V8 v) {
    V64 w = reinterpret_cast<V64>(v);
    w |= (w << 1) & 0xFEFEFEFEFEFEFEFEull;
    w |= (w << 2) & 0xFCFCFCFCFCFCFCFCull;
    w |= (w << 4) & 0xF0F0F0F0F0F0F0F0ull;
    return reinterpret_cast<V8>(w);
  }
  static QV_LANES_INLINE V8 bit_count(V8 v) {
    V64 w = reinterpret_cast<V64>(v);
    w = w - ((w >> 1) & 0x5555555555555555ull);
    w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return reinterpret_cast<V8>(w);
  }

  // What one block row (8 surface lines) gives as the row above a pixel, its
  // own row and the row below: suffix ORs of F and L, prefix ORs of C, R of
  // line 6 (b = 14 seen from the row above) and the text count.
  struct Block {
    V8 f_from[8];  // F of lines i..7
    V8 c_upto[7];  // C of lines 0..i
    V8 l_from[8];  // L of lines i..7
    V8 r6;
    V8 t;
    bool any;
  };

  static QV_LANES_INLINE void load_block(const SurfaceView& s, int32_t block, int32_t x0, Block& out) {
    const uint8_t* p = s.bits + (8 * int64_t{block} + 12) * s.pitch + x0 + 1;
    V8 left[8], centre[8], right[8];
    V8 any = {};
    for (int i = 0; i < 8; ++i, p += s.pitch) {
      left[i] = load(p);
      centre[i] = load(p + 1);
      right[i] = load(p + 2);
      any |= left[i] | centre[i] | right[i];
    }
    // An empty block row keeps stale lanes; store_entries reads zeros instead.
    out.any = !is_zero(any);
    if (!out.any) return;
    V8 f[8], c[8], l[8];
    V8 t = {};
    for (int i = 0; i < 8; ++i) {
      c[i] = nonzero(centre[i]);
      l[i] = fill_down(left[i]);
      const V8 r = fill_up(right[i]);
      if (i == 6) out.r6 = r;
      f[i] = c[i] | l[i] | r;
      t += bit_count(centre[i]);
    }
    out.t = t;
    out.f_from[7] = f[7];
    out.l_from[7] = l[7];
    for (int i = 6; i >= 0; --i) {
      out.f_from[i] = out.f_from[i + 1] | f[i];
      out.l_from[i] = out.l_from[i + 1] | l[i];
    }
    out.c_upto[0] = c[0];
    for (int i = 1; i < 7; ++i) out.c_upto[i] = out.c_upto[i - 1] | c[i];
  }

  static QV_LANES_INLINE void store_entries(const Block& above_in, const Block& own_in, const Block& below_in,
                                            uint8_t* out, int32_t count) {
    static const Block kEmpty{};
    if (!above_in.any && !own_in.any && !below_in.any) {
      std::memset(out, 0, 2 * static_cast<size_t>(count));
      return;
    }
    const Block& above = above_in.any ? above_in : kEmpty;
    const Block& own = own_in.any ? own_in : kEmpty;
    const Block& below = below_in.any ? below_in : kEmpty;
    // b = -1-j..-1 are lines 7-j..7 of the row above, b = 0..7 the own row,
    // b = 8.. the row below from its line 0.
    const V8 base = own.f_from[0] | below.r6;
    V8 d = {};
    for (int j = 0; j < 8; ++j) {
      V8 a = base | above.f_from[7 - j] | below.l_from[j];
      if (j < 7) a |= below.c_upto[6 - j];
      d += bit_count(a);
    }
    const V8 h = d - own.t;
    alignas(32) uint8_t pairs[2 * N];
    for (int half = 0; half < N / 16; ++half) {
      V16 t16, h16;
      std::memcpy(&t16, reinterpret_cast<const uint8_t*>(&own.t) + 16 * half, 16);
      std::memcpy(&h16, reinterpret_cast<const uint8_t*>(&h) + 16 * half, 16);
      // __builtin_shufflevector: the form both GCC and clang take.
      const V16 lo = __builtin_shufflevector(t16, h16, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      const V16 hi = __builtin_shufflevector(t16, h16, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
      std::memcpy(pairs + 32 * half, &lo, 16);
      std::memcpy(pairs + 32 * half + 16, &hi, 16);
    }
    std::memcpy(out, pairs, 2 * static_cast<size_t>(count));
  }

  // Column strips of N pixels, each walked down its rows with the three block
  // rows it needs rotating, so that each block row is loaded once per strip.
  static QV_LANES_INLINE void build(const SurfaceView& surface, const PixelRect& region, uint8_t* coverage) {
    static_assert(kSurfaceLinePadding >= N - 2, "the loads reach N + 2 bytes past a pixel's byte column");
    const size_t row_stride = 2 * static_cast<size_t>(surface.frame_width);
    Block blocks[3];
    for (int32_t x0 = region.left; x0 < region.right; x0 += N) {
      const int32_t count = region.right - x0 < N ? region.right - x0 : N;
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
};

#undef QV_LANES_INLINE

}  // namespace text
