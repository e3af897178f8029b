/*
 * Compares two 32-bit pictures block by block and turns the result into rectangles.
 * find_changed_blocks walks the lines, compares a whole stretch of pixels at a time and looks at
 * single pixels just where a stretch differs, leaving one flag for each block. block_runs reads
 * those flags afterwards, so it has to be given the same width and height.
 */
#include "media/changed_blocks.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

namespace media {

namespace {

constexpr uint64_t kPictureBytes = 0x00FFFFFF00FFFFFFull;  // B, G, R of two pixels; not the fourth bytes
constexpr int kStretch = 64;                               // pixels compared as one before looking closer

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

// True when pixels [0, count) of the two rows differ anywhere; count even.
inline bool stretch_differs(const uint8_t* a, const uint8_t* b, int count) {
  uint64_t diff = 0;
  for (int i = 0; i < count; i += 2) diff |= (load64(a + 4 * i) ^ load64(b + 4 * i)) & kPictureBytes;
  return diff != 0;
}

// Marks the blocks of pixels [x0, x1) of one line that differ.
void mark_line(const uint8_t* a, const uint8_t* b, int x0, int x1, int log2_w, uint8_t* flags) {
  // The shift turns a pixel's x into its block's column: with log2_w 4, pixel 37 sets flags[2].
  for (int x = x0; x < x1; ++x)
    if ((load32(a + 4 * x) ^ load32(b + 4 * x)) & 0x00FFFFFFu) flags[x >> log2_w] = 1;
}

}  // namespace

void find_changed_blocks(const uint8_t* a, int a_pitch, const uint8_t* b, int b_pitch, int width, int height,
                         int log2_w, int log2_h, ChangedBlocks& out) {
  assert(width > 0 && height > 0 && log2_w >= 0 && log2_h >= 0);
  out.log2_w = log2_w;
  out.log2_h = log2_h;
  // Rounds up, so a partial block at the edge has a flag too: width 101 with log2_w 4 gives (101 +
  // 15) >> 4 = 7 columns, the last one 5 pixels wide.
  out.columns = (width + (1 << log2_w) - 1) >> log2_w;
  out.rows = (height + (1 << log2_h) - 1) >> log2_h;
  out.flags.assign(static_cast<size_t>(out.columns) * out.rows, 0);
  // stretch_differs loads pixels in pairs, so an odd last pixel is compared on its own; a pair
  // there would read past the row's pixels.
  const int even = width & ~1;
  for (int y = 0; y < height; ++y) {
    // Top-down line y is row height - 1 - y in memory.
    const uint8_t* ra = a + static_cast<ptrdiff_t>(height - 1 - y) * a_pitch;
    const uint8_t* rb = b + static_cast<ptrdiff_t>(height - 1 - y) * b_pitch;
    // All lines of a block row share these flags, and a flag once set stays set whatever the later
    // lines hold.
    uint8_t* flags = out.flags.data() + static_cast<size_t>(y >> log2_h) * out.columns;
    for (int x = 0; x < even; x += kStretch) {
      const int count = std::min(kStretch, even - x);
      if (stretch_differs(ra + 4 * x, rb + 4 * x, count)) mark_line(ra, rb, x, x + count, log2_w, flags);
    }
    if (even != width) mark_line(ra, rb, even, width, log2_w, flags);
  }
  out.changed = static_cast<int>(std::count(out.flags.begin(), out.flags.end(), 1));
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
      // The last block may reach past the picture: columns 5 and 6 of width 101 give x from 80 to
      // 101, not 112.
      runs.push_back(BlockRun{start << blocks.log2_w, std::min(width, c << blocks.log2_w), y0, y1});
    }
  }
  return runs;
}

}  // namespace media
