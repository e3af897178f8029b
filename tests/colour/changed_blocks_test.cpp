#include "colour/changed_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A bottom-up RGB32 picture of a plain colour, with a little padding per row.
struct Picture {
  int width, height, pitch;
  std::vector<uint8_t> bytes;
  Picture(int w, int h) : width(w), height(h), pitch(w * 4 + 16), bytes(static_cast<size_t>(pitch) * h, 0x40) {}
  // Top-down line y, pixel x.
  uint8_t* at(int x, int y) { return bytes.data() + static_cast<size_t>(height - 1 - y) * pitch + 4 * x; }
};

struct Case {
  int log2_w, log2_h;
  int x, y;              // the one pixel changed (top-down)
  int byte;              // which of its bytes
  int column, row;       // the block that must be flagged; -1: none
};

class ChangedBlocksCases : public ::testing::TestWithParam<Case> {};

// One changed byte flags exactly its block; the fourth byte flags nothing.
TEST_P(ChangedBlocksCases, FlagsTheBlockOfTheChangedPixel) {
  const Case& c = GetParam();
  Picture a(131, 7), b(131, 7);  // odd sizes: a partial last block each way, and a tail past the last pair
  b.at(c.x, c.y)[c.byte] ^= 0x01;
  colour::ChangedBlocks blocks;
  colour::find_changed_blocks(a.bytes.data(), a.pitch, b.bytes.data(), b.pitch, a.width, a.height, c.log2_w, c.log2_h,
                             blocks);
  EXPECT_EQ(blocks.columns, (131 + (1 << c.log2_w) - 1) >> c.log2_w);
  EXPECT_EQ(blocks.rows, (7 + (1 << c.log2_h) - 1) >> c.log2_h);
  for (int r = 0; r < blocks.rows; ++r)
    for (int col = 0; col < blocks.columns; ++col)
      EXPECT_EQ(blocks.at(col, r), col == c.column && r == c.row) << "block " << col << "," << r;
  EXPECT_EQ(blocks.changed, c.column >= 0 ? 1 : 0);
  const std::vector<colour::BlockRun> runs = colour::block_runs(blocks, a.width, a.height);
  if (c.column < 0) {
    EXPECT_TRUE(runs.empty());
  } else {
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_LE(runs[0].x0, c.x);
    EXPECT_GT(runs[0].x1, c.x);
    EXPECT_LE(runs[0].y0, c.y);
    EXPECT_GT(runs[0].y1, c.y);
    EXPECT_LE(runs[0].x1, a.width);
    EXPECT_LE(runs[0].y1, a.height);
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ChangedBlocksCases,
                         ::testing::Values(Case{1, 1, 0, 0, 0, 0, 0},       // 4:2:0, the top-left corner
                                           Case{1, 1, 77, 4, 2, 38, 2},     // inside a stretch, red
                                           Case{1, 1, 130, 6, 1, 65, 3},    // the odd last column and line
                                           Case{1, 1, 64, 3, 3, -1, -1},    // the fourth byte is not picture
                                           Case{1, 0, 5, 6, 0, 2, 6},       // 4:2:2: one line a block
                                           Case{0, 0, 129, 2, 1, 129, 2}),  // 4:4:4: one pixel a block
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
