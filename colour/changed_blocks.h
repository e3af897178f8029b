// Which chroma blocks of a picture the module changed: the RGB32 picture it
// returned against the one it was given, a flag per block of the input's
// chroma layout (2x2 for 4:2:0, 2x1 for 4:2:2, 1x1 for 4:4:4). The fourth
// byte of a pixel is not part of the picture and is not compared.
//
// The comparison reads both pictures once, sixteen bytes at a time, and
// looks closer only inside the stretches where something differs, so a
// picture with a small overlay costs about what reading it costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace colour {

struct ChangedBlocks {
  int log2_w = 1, log2_h = 1;  // the block's size, as powers of two
  int columns = 0, rows = 0;
  std::vector<uint8_t> flags;  // rows x columns, top-down: 1 where some pixel changed
  int changed = 0;             // how many flags are set

  bool at(int column, int row) const { return flags[static_cast<size_t>(row) * columns + column] != 0; }
};

// Compares two width x height RGB32 pictures stored bottom line first (rows
// `a_pitch` and `b_pitch` apart); block rows follow the picture's top-down
// lines, as the chroma planes do. Reuses `out`'s storage.
void find_changed_blocks(const uint8_t* a, int a_pitch, const uint8_t* b, int b_pitch, int width, int height,
                         int log2_w, int log2_h, ChangedBlocks& out);

// A run of changed blocks on one block row, in pixels: columns [x0, x1) of
// top-down lines [y0, y1), clipped to the picture.
struct BlockRun {
  int x0, x1, y0, y1;
};

// Flags the blocks of one block row (top-down lines [y0, y1) of the two
// pictures, as above) in which some pixel differs, in `flags` (the row's
// columns, which the caller has zeroed); returns how many it flagged.
int mark_changed_row(const uint8_t* a, int a_pitch, const uint8_t* b, int b_pitch, int width, int height, int y0,
                     int y1, int log2_w, uint8_t* flags);

// The runs of changed (or, with changed = false, unchanged) blocks, row by row.
std::vector<BlockRun> block_runs(const ChangedBlocks& blocks, int width, int height, bool changed = true);

}  // namespace colour
