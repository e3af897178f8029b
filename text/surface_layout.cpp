/*
 * Combines rectangles and keeps a bounded set of them disjoint. Adding merges overlaps until none
 * remain, and a full set joins the newcomer to an existing member. Removal moves the last member
 * into the gap, so order is not kept.
 */
#include "text/surface_layout.h"

#include <algorithm>
#include <cstdint>

namespace text {

PixelRect PixelRect::united(const PixelRect& o) const {
  // An empty operand is left out, or its zeros would stretch the box to the origin.
  if (o.empty()) return *this;
  if (empty()) return o;
  return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

PixelRect PixelRect::intersected(const PixelRect& o) const {
  PixelRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  return r.empty() ? PixelRect{} : r;
}

void RectSet::add(const PixelRect& rect) {
  if (rect.empty()) return;
  PixelRect r = rect;
  // Swallow every member that r overlaps, until r overlaps none.
  for (bool merged = true; merged;) {
    merged = false;
    for (int i = 0; i < count_; ++i) {
      if (rects_[i].intersects(r)) {
        r = r.united(rects_[i]);
        rects_[i] = rects_[--count_];
        merged = true;
        // Start over: the grown r may overlap members already passed.
        break;
      }
    }
  }
  if (count_ < kMaxRects) {
    rects_[count_++] = r;
    return;
  }
  int best = 0;
  int64_t best_growth = INT64_MAX;
  for (int i = 0; i < count_; ++i) {
    const int64_t growth = rects_[i].united(r).area() - rects_[i].area();
    if (growth < best_growth) {
      best = i;
      best_growth = growth;
    }
  }
  const PixelRect joined = rects_[best].united(r);
  rects_[best] = rects_[--count_];
  // One slot was just freed, so this call cannot recurse again.
  add(joined);  // the bigger box may overlap others now
}

void RectSet::remove_within(const PixelRect& rect) {
  for (int i = 0; i < count_;) {
    if (rect.contains(rects_[i])) {
      // i stays put so that the member moved in is tested too.
      rects_[i] = rects_[--count_];
    } else {
      ++i;
    }
  }
}

}  // namespace text
