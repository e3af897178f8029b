#include "telemetry/picture_copy.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace telemetry {

namespace {

constexpr size_t kMaxSkips = 8;

struct Span {
  int64_t begin, end;
};

}  // namespace

void copy_picture_around(const uint8_t* src, int32_t src_pitch, const FrameView& dst,
                         std::span<const FrameRect> skip) {
  assert(skip.size() <= kMaxSkips);  // more would be copied over, not skipped
  for (int64_t row = 0; row < dst.height; ++row) {
    // The skipped column spans on this row, in order and merged.
    std::array<Span, kMaxSkips> spans;
    size_t n = 0;
    for (const FrameRect& r : skip) {
      if (n == kMaxSkips || row < r.row_begin || row >= r.row_end || r.col_begin >= r.col_end) continue;
      // Insertion by start column: there are a handful at most.
      size_t k = n++;
      for (; k > 0 && spans[k - 1].begin > r.col_begin; --k) spans[k] = spans[k - 1];
      spans[k] = {r.col_begin, r.col_end};
    }

    const uint8_t* s = src + row * src_pitch;
    uint8_t* d = dst.bytes + row * dst.pitch;
    int64_t col = 0;
    auto copy_to = [&](int64_t end) {
      if (end > col) std::memcpy(d + 4 * col, s + 4 * col, static_cast<size_t>(end - col) * 4);
    };
    for (size_t k = 0; k < n; ++k) {
      copy_to(spans[k].begin);
      col = std::max(col, spans[k].end);
    }
    copy_to(dst.width);
  }
}

}  // namespace telemetry
