// How a picture as stored turns into the picture as displayed: one of the
// eight quarter turns and mirrors of a rectangle, as a video's display matrix
// gives it (rotated phone footage, a mirrored front camera).
//
// Coordinates are whole pixels, x to the right and y downward from the
// top-left corner of the picture as a player shows its rows. A display
// matrix of nine words (a b u / c d v / x y w, a to d in 16.16 fixed point)
// maps a stored point (p, q) to (a p + c q, b p + d q) before the
// translation, which only moves the result back onto the picture.
//
//   const auto o = base::orientation_from_matrix(properties.display_matrix);
//   const base::PictureSize shown = o->displayed_size({width, height});
//   const base::PixelPoint at = o->to_stored({x, y}, {width, height});
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace base {

struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
  friend constexpr bool operator==(const PictureSize&, const PictureSize&) = default;
};

struct PixelPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend constexpr bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// A rectangle [x, x + width) × [y, y + height).
struct PixelRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// displayed = (xx * x + xy * y, yx * x + yy * y), moved onto the picture;
// every coefficient is -1, 0 or 1, one of them non-zero in each row and
// each column.
struct DisplayOrientation {
  int8_t xx = 1, xy = 0, yx = 0, yy = 1;

  friend constexpr bool operator==(const DisplayOrientation&, const DisplayOrientation&) = default;

  constexpr bool identity() const { return *this == DisplayOrientation{}; }
  // Width and height swap between the stored and the displayed picture.
  constexpr bool transposed() const { return xx == 0; }
  // A mirror image (of itself or after a turn).
  constexpr bool mirrored() const { return xx * yy - xy * yx < 0; }

  // The turn a player gives the stored picture, clockwise as displayed, in
  // degrees (0, 90, 180 or 270), applied after a left-right mirror when
  // mirrored().
  constexpr int clockwise_degrees() const {
    // Undo the mirror first (x -> -x before the turn), leaving a pure turn.
    const int8_t a = mirrored() ? static_cast<int8_t>(-xx) : xx;
    const int8_t b = mirrored() ? static_cast<int8_t>(-yx) : yx;
    // The turn's image of the stored x axis (1, 0) is (a, b).
    if (a == 1) return 0;
    if (b == 1) return 90;  // right turns downward: clockwise on a screen
    if (a == -1) return 180;
    return 270;
  }

  constexpr PictureSize displayed_size(PictureSize stored) const {
    return transposed() ? PictureSize{stored.height, stored.width} : stored;
  }
  constexpr PictureSize stored_size(PictureSize displayed) const {
    return transposed() ? PictureSize{displayed.height, displayed.width} : displayed;
  }

  // The orientation that takes the displayed picture back to the stored one.
  constexpr DisplayOrientation inverse() const {
    // An orthogonal matrix's inverse is its transpose.
    return DisplayOrientation{xx, yx, xy, yy};
  }

  // Where stored pixel p (of a stored picture of `stored` size) is displayed.
  constexpr PixelPoint to_displayed(PixelPoint p, PictureSize stored) const {
    const PictureSize shown = displayed_size(stored);
    return {axis(xx, p.x, xy, p.y, shown.width), axis(yx, p.x, yy, p.y, shown.height)};
  }
  // Which stored pixel displayed pixel p shows.
  constexpr PixelPoint to_stored(PixelPoint p, PictureSize stored) const {
    return inverse().to_displayed(p, displayed_size(stored));
  }

  constexpr PixelRect to_displayed(PixelRect r, PictureSize stored) const { return map_rect(*this, r, stored); }
  constexpr PixelRect to_stored(PixelRect r, PictureSize stored) const {
    return map_rect(inverse(), r, displayed_size(stored));
  }

  // "rotated 90° clockwise", "mirrored and rotated 180°", "upright".
  std::string describe() const {
    if (identity()) return "upright";
    const int deg = clockwise_degrees();
    const std::string turn = deg == 0     ? ""
                             : deg == 90  ? "rotated 90° clockwise"
                             : deg == 180 ? "rotated 180°"
                                          : "rotated 90° counter-clockwise";
    if (!mirrored()) return turn;
    return turn.empty() ? "mirrored" : "mirrored and " + turn;
  }

 private:
  // One displayed coordinate: c1 * x + c2 * y, with a negative term counted
  // from the far edge so the result stays on a picture `extent` long.
  static constexpr int32_t axis(int8_t c1, int32_t x, int8_t c2, int32_t y, int32_t extent) {
    const int32_t v = c1 * x + c2 * y;
    return c1 + c2 < 0 ? extent - 1 + v : v;
  }
  static constexpr PixelRect map_rect(const DisplayOrientation& o, PixelRect r, PictureSize from) {
    if (r.width <= 0 || r.height <= 0) return {0, 0, 0, 0};
    const PixelPoint a = o.to_displayed(PixelPoint{r.x, r.y}, from);
    const PixelPoint b = o.to_displayed(PixelPoint{r.x + r.width - 1, r.y + r.height - 1}, from);
    const int32_t x0 = a.x < b.x ? a.x : b.x, x1 = a.x < b.x ? b.x : a.x;
    const int32_t y0 = a.y < b.y ? a.y : b.y, y1 = a.y < b.y ? b.y : a.y;
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
};

// The orientation a display matrix gives, when it is one of the eight: a
// matrix that scales one axis more than the other, shears, turns by another
// angle or has perspective gives none. No matrix is upright.
constexpr std::optional<DisplayOrientation> orientation_from_matrix(const std::optional<std::array<int32_t, 9>>& m) {
  if (!m) return DisplayOrientation{};
  const std::array<int32_t, 9>& v = *m;
  if (v[2] != 0 || v[5] != 0 || v[8] == 0) return std::nullopt;
  const int64_t a = v[0], b = v[1], c = v[3], d = v[4];
  // Within a part in a thousand of a quarter turn: writers round their
  // cosines and sines to 16.16.
  auto sign = [](int64_t x, int64_t scale) -> int { return x * 1000 > scale ? 1 : x * 1000 < -scale ? -1 : 0; };
  auto mag = [](int64_t x) { return x < 0 ? -x : x; };
  const int64_t scale = mag(a) + mag(b) + mag(c) + mag(d);
  if (scale == 0) return std::nullopt;
  DisplayOrientation o{static_cast<int8_t>(sign(a, scale)), static_cast<int8_t>(sign(c, scale)),
                       static_cast<int8_t>(sign(b, scale)), static_cast<int8_t>(sign(d, scale))};
  const bool straight = (o.xx != 0 && o.yy != 0 && o.xy == 0 && o.yx == 0) ||
                        (o.xx == 0 && o.yy == 0 && o.xy != 0 && o.yx != 0);
  if (!straight) return std::nullopt;
  // Both axes the same length: the larger pair within a part in a thousand of the other.
  const int64_t p = o.xx != 0 ? mag(a) : mag(b), q = o.xx != 0 ? mag(d) : mag(c);
  if (mag(p - q) * 1000 > (p > q ? p : q)) return std::nullopt;
  return o;
}

// The display matrix of an orientation, as a writer stores it.
constexpr std::array<int32_t, 9> display_matrix(const DisplayOrientation& o) {
  constexpr int32_t one = 1 << 16;
  return {o.xx * one, o.yx * one, 0, o.xy * one, o.yy * one, 0, 0, 0, 1 << 30};
}

}  // namespace base
