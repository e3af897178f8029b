#include "colour/changed_blocks.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

namespace colour {

namespace {

constexpr uint64_t kPictureBytes = 0x00FFFFFF00FFFFFFull;  // B, G, R of two pixels; not the fourth bytes
constexpr int kStretch = 64;                               // pixels compared as one before looking closer

// Sixteen bytes, four pixels; plain vector arithmetic, which every x86-64
// processor has.
using Lanes = uint64_t __attribute__((vector_size(16)));

inline Lanes load16(const uint8_t* p) {
  Lanes v;
  std::memcpy(&v, p, 16);
  return v;
}

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// True when the kStretch pixels at a and b differ anywhere.
inline bool stretch_differs(const uint8_t* a, const uint8_t* b) {
  Lanes d0{}, d1{}, d2{}, d3{};
  for (int i = 0; i < 4 * kStretch; i += 64) {
    d0 |= load16(a + i) ^ load16(b + i);
    d1 |= load16(a + i + 16) ^ load16(b + i + 16);
    d2 |= load16(a + i + 32) ^ load16(b + i + 32);
    d3 |= load16(a + i + 48) ^ load16(b + i + 48);
  }
  const Lanes d = (d0 | d1 | d2 | d3) & kPictureBytes;
  return (d[0] | d[1]) != 0;
}

// Flags the blocks of pixels [x0, x1) of one line that differ.
void mark_line(const uint8_t* a, const uint8_t* b, int x0, int x1, int log2_w, uint8_t* flags) {
  int x = x0;
  if (log2_w == 1) {
    // Two pixels, one word, a block.
    for (; x + 2 <= x1; x += 2) flags[x >> 1] |= ((load64(a + 4 * x) ^ load64(b + 4 * x)) & kPictureBytes) != 0;
  }
  for (; x < x1; ++x) flags[x >> log2_w] |= ((load32(a + 4 * x) ^ load32(b + 4 * x)) & 0x00FFFFFFu) != 0;
}

}  // namespace

int mark_changed_row(const uint8_t* a, int a_pitch, const uint8_t* b, int b_pitch, int width, int height, int y0,
                     int y1, int log2_w, uint8_t* flags) {
  const int whole = width / kStretch * kStretch;
  bool any = false;
  for (int y = y1 - 1; y >= y0; --y) {
    // Top-down line y is row height - 1 - y in memory.
    const uint8_t* ra = a + static_cast<ptrdiff_t>(height - 1 - y) * a_pitch;
    const uint8_t* rb = b + static_cast<ptrdiff_t>(height - 1 - y) * b_pitch;
    for (int x = 0; x < whole; x += kStretch)
      if (stretch_differs(ra + 4 * x, rb + 4 * x)) {
        mark_line(ra, rb, x, x + kStretch, log2_w, flags);
        any = true;
      }
    if (whole != width) {
      mark_line(ra, rb, whole, width, log2_w, flags);
      any = true;  // maybe; the count below says
    }
  }
  if (!any) return 0;
  const int columns = (width + (1 << log2_w) - 1) >> log2_w;
  int changed = 0;
  for (int c = 0; c < columns; ++c) changed += flags[c];
  return changed;
}

void find_changed_blocks(const uint8_t* a, int a_pitch, const uint8_t* b, int b_pitch, int width, int height,
                         int log2_w, int log2_h, ChangedBlocks& out) {
  assert(width > 0 && height > 0 && log2_w >= 0 && log2_h >= 0);
  out.log2_w = log2_w;
  out.log2_h = log2_h;
  out.columns = (width + (1 << log2_w) - 1) >> log2_w;
  out.rows = (height + (1 << log2_h) - 1) >> log2_h;
  out.flags.assign(static_cast<size_t>(out.columns) * out.rows, 0);
  out.changed = 0;
  // Bottom row first: the pictures' memory in its own order, which the
  // processor's prefetching follows best (about twice as fast as against it).
  for (int r = out.rows - 1; r >= 0; --r)
    out.changed += mark_changed_row(a, a_pitch, b, b_pitch, width, height, r << log2_h,
                                    std::min(height, (r + 1) << log2_h), log2_w,
                                    out.flags.data() + static_cast<size_t>(r) * out.columns);
}

std::vector<BlockRun> block_runs(const ChangedBlocks& blocks, int width, int height, bool changed) {
  std::vector<BlockRun> runs;
  const uint8_t want = changed ? 1 : 0;
  for (int r = 0; r < blocks.rows; ++r) {
    const uint8_t* flags = blocks.flags.data() + static_cast<size_t>(r) * blocks.columns;
    const int y0 = r << blocks.log2_h, y1 = std::min(height, (r + 1) << blocks.log2_h);
    for (int c = 0; c < blocks.columns;) {
      if (flags[c] != want) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < blocks.columns && flags[c] == want) ++c;
      runs.push_back(BlockRun{start << blocks.log2_w, std::min(width, c << blocks.log2_w), y0, y1});
    }
  }
  return runs;
}

}  // namespace colour
