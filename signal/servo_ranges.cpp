#include "signal/servo_ranges.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/median.h"

namespace sig {

namespace {

int32_t median3(int32_t a, int32_t b, int32_t c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// The first of the three consecutive frames of the count that frame i is
// judged and counted with: centred on i where it can be, else reaching two
// frames to the one side that has them; none when i has no such run.
std::optional<size_t> run_of(std::span<const FrameDecode> f, size_t i, int32_t count) {
  auto whole = [&](size_t j) { return j < f.size() && f[j].channel_count == count; };
  if (!whole(i)) return std::nullopt;
  const bool before = i > 0 && whole(i - 1), after = whole(i + 1);
  if (before && after) return i - 1;
  if (after && whole(i + 2)) return i;
  if (before && i > 1 && whole(i - 2)) return i - 2;
  return std::nullopt;
}

// What frame i counts as on channel k: the median of its run, centred; at
// the run's end, the median of the frame, its neighbour and the neighbour
// carried on by twice its last step (3 x neighbour - 2 x next), so that a
// stick still moving there keeps its value, while a frame off its
// neighbours' trend lies no further out than that. Twice, because video
// frames are longer than pulse frames and not a multiple of them: the
// decoder reads a moving stick at steps of one pulse frame's travel, then
// two.
int32_t counted(std::span<const FrameDecode> f, size_t i, size_t run, int32_t k) {
  const auto kk = static_cast<size_t>(k);
  if (run + 1 == i) return median3(f[i - 1].value[kk], f[i].value[kk], f[i + 1].value[kk]);
  const size_t near = run == i ? i + 1 : i - 1, far = run == i ? i + 2 : i - 2;
  const int64_t carried = 3 * static_cast<int64_t>(f[near].value[kk]) - 2 * static_cast<int64_t>(f[far].value[kk]);
  const auto m = static_cast<int32_t>(std::clamp<int64_t>(carried, INT32_MIN, INT32_MAX));
  return median3(f[i].value[kk], f[near].value[kk], m);
}

bool agrees(std::span<const FrameDecode> f, size_t i, size_t run, int32_t count) {
  for (int32_t k = 1; k <= count; ++k)
    if (std::abs(static_cast<int64_t>(f[i].value[static_cast<size_t>(k)]) - counted(f, i, run, k)) > kAgreeUs)
      return false;
  return true;
}

// How much the decode strays from frame to frame where a stick holds still:
// the median |third difference| over every channel's runs of four whole
// frames that start and end within kStillUs of each other. A codec strays
// on every channel alike. A stick in steady travel or turning gives no
// third difference, but the decoder reads a moving stick's pulse frames at
// uneven steps, which would: hence still sticks only. A lossless decode
// gives 0 to 2; the codecs here 5 to 20.
int32_t stray_measure(std::span<const FrameDecode> f, int32_t count) {
  std::vector<int32_t> d;
  for (size_t i = 0; i + 3 < f.size(); ++i) {
    if (f[i].channel_count != count || f[i + 1].channel_count != count || f[i + 2].channel_count != count ||
        f[i + 3].channel_count != count)
      continue;
    for (size_t k = 1; k <= static_cast<size_t>(count); ++k) {
      const int64_t a = f[i].value[k], b = f[i + 1].value[k], c = f[i + 2].value[k], e = f[i + 3].value[k];
      if (std::abs(e - a) > kStillUs) continue;
      d.push_back(static_cast<int32_t>(std::min<int64_t>(std::abs(a - 3 * b + 3 * c - e), INT32_MAX)));
    }
  }
  return d.empty() ? 0 : base::lower_median(d);
}

// The median of up to kWideReach frames on each side of frame i, as many on
// both, on channel k.
int32_t centred_median(std::span<const FrameDecode> f, size_t i, size_t r, size_t k) {
  std::array<int32_t, 2 * kWideReach + 1> w{};
  for (size_t j = 0; j <= 2 * r; ++j) w[j] = f[i - r + j].value[k];
  const auto mid = w.begin() + static_cast<std::ptrdiff_t>(r);
  std::nth_element(w.begin(), mid, w.begin() + static_cast<std::ptrdiff_t>(2 * r + 1));
  return *mid;
}

// The line through the frames from `first` (kWideFit of them) on channel k
// that half of them can stray from without moving it: the repeated median
// (each frame's median slope to the others, the median of those, and the
// median intercept). Returns {value at frame i, slope per frame}.
std::pair<double, double> robust_line(std::span<const FrameDecode> f, size_t first, size_t i, size_t k) {
  std::array<double, kWideFit> slope{}, others{}, at{};
  for (size_t a = 0; a < kWideFit; ++a) {
    size_t m = 0;
    for (size_t b = 0; b < kWideFit; ++b)
      if (b != a)
        others[m++] = (static_cast<double>(f[first + b].value[k]) - f[first + a].value[k]) /
                      (static_cast<double>(b) - static_cast<double>(a));
    const auto lower = others.begin() + static_cast<std::ptrdiff_t>((m - 1) / 2);
    std::nth_element(others.begin(), lower, others.begin() + static_cast<std::ptrdiff_t>(m));
    slope[a] = *lower;
  }
  const auto mid = static_cast<std::ptrdiff_t>(kWideFit / 2);
  std::nth_element(slope.begin(), slope.begin() + mid, slope.end());
  const double b = slope[static_cast<size_t>(mid)];
  for (size_t a = 0; a < kWideFit; ++a) at[a] = f[first + a].value[k] - b * static_cast<double>(a);
  std::nth_element(at.begin(), at.begin() + mid, at.end());
  return {at[static_cast<size_t>(mid)] + b * static_cast<double>(i - first), b};
}

// What frame i counts as for channel k's ends where the decode strays: the
// median of kWideReach frames on each side; nearer a run's end, where a
// stick still moving there (faster than `moving` us a frame) has travelled
// further than its frames inside the run show, the robust line through the
// run's last kWideFit frames, at frame i, within the frame's and its
// neighbours' values; where the stick is slower, the
// median of two frames on each side, and nothing nearer the end.
std::optional<int32_t> wide_value(std::span<const FrameDecode> f, size_t i, int32_t count, size_t k, double moving) {
  auto whole = [&](size_t j) { return j < f.size() && f[j].channel_count == count; };
  size_t left = 0, right = 0;
  while (left < kWideFit - 1 && i > left && whole(i - left - 1)) ++left;
  while (right < kWideFit - 1 && whole(i + right + 1)) ++right;
  const size_t r = std::min({left, right, kWideReach});
  if (r == kWideReach) return centred_median(f, i, r, k);
  // The kWideFit frames at the nearer end of the run.
  const bool end_after = right < kWideReach;
  if (left + right + 1 >= kWideFit) {
    const size_t first = end_after ? i + right + 1 - kWideFit : i - left;
    const auto [at, slope] = robust_line(f, first, i, k);
    if (std::abs(slope) >= moving) {
      // No further out than the frame or its neighbours in the run: a line
      // through a stick slowing down would overshoot where it turns.
      int32_t lo = f[i].value[k], hi = lo;
      for (const size_t j : {i - 1, i + 1})
        if (j < f.size() && (j + 1 == i ? left > 0 : right > 0)) {
          lo = std::min(lo, f[j].value[k]);
          hi = std::max(hi, f[j].value[k]);
        }
      return static_cast<int32_t>(std::lround(std::clamp<double>(at, lo, hi)));
    }
  }
  if (r >= 2) return centred_median(f, i, r, k);
  return std::nullopt;
}

// Channel k's upper end where the decode strays (`sign` -1: the lower end,
// on negated values): the largest wide value, except where the stick sits on
// a plateau there. The codec's error lasts some frames in a row, so a held
// stick's wide values wander by about the measure, and their largest is the
// top of that wander; the plain values over the whole plateau have their
// median where the stick is. A plateau is a run of consecutive frames whose
// wide values all lie within kPlateauBand strays of the end, at least
// kPlateauFrames long, and flat: the median of its middle third lies within
// one stray of the median of its first and last sixths. A turn slow enough
// to stay that near its peak for so long rises into its middle by 1.5 to
// 2.5 strays on the codecs here, a held stick's wander by 0.8 at most.
// Such a run counts with the median of its frames' values; the frames
// outside any keep their wide values. The end moves only inwards.
int32_t plateau_end(std::span<const FrameDecode> f, std::span<const size_t> at, std::span<const int32_t> wide,
                    size_t k, int32_t stray, int32_t sign) {
  const auto w = [&](size_t n) { return static_cast<int64_t>(sign) * wide[n]; };
  int64_t end = INT64_MIN;
  for (size_t n = 0; n < wide.size(); ++n) end = std::max(end, w(n));
  const int64_t band = static_cast<int64_t>(kPlateauBand) * stray;
  int64_t refined = INT64_MIN;
  std::vector<int32_t> all, middle, outer;
  for (size_t n = 0; n < wide.size();) {
    size_t e = n + 1;
    if (w(n) >= end - band)
      while (e < wide.size() && at[e] == at[e - 1] + 1 && w(e) >= end - band) ++e;
    const size_t len = e - n;
    bool flat = w(n) >= end - band && len >= kPlateauFrames;
    if (flat) {
      all.clear();
      middle.clear();
      outer.clear();
      for (size_t j = n; j < e; ++j) {
        const int32_t x = static_cast<int32_t>(sign * static_cast<int64_t>(f[at[j]].value[k]));
        all.push_back(x);
        const size_t from_start = j - n, from_end = e - 1 - j;
        if (3 * from_start >= len && 3 * from_end >= len) middle.push_back(x);
        if (6 * from_start < len || 6 * from_end < len) outer.push_back(x);
      }
      flat = std::abs(static_cast<int64_t>(base::lower_median(middle)) - base::lower_median(outer)) <= stray;
    }
    if (flat)
      refined = std::max<int64_t>(refined, base::lower_median(all));
    else
      for (size_t j = n; j < e; ++j) refined = std::max(refined, w(j));
    n = e;
  }
  return static_cast<int32_t>(sign * std::min(refined, end));
}

}  // namespace

ServoRanges servo_ranges(std::span<const FrameDecode> frames, int32_t channel_count) {
  assert(channel_count >= 1 && channel_count <= telemetry::kMaxDecodedChannels);
  ServoRanges out;
  std::vector<std::optional<size_t>> runs(frames.size());
  std::vector<size_t> agreeing;
  for (size_t i = 0; i < frames.size(); ++i) {
    runs[i] = run_of(frames, i, channel_count);
    if (runs[i] && agrees(frames, i, *runs[i], channel_count)) agreeing.push_back(i);
  }
  out.agreeing_frames = static_cast<int32_t>(agreeing.size());
  if (agreeing.empty()) return out;
  const int32_t stray = stray_measure(frames, channel_count);
  const bool strays = stray >= kStrayingUs;
  // A stick that moves less than a frame's noise (about a third of the
  // measure) or kMovingUs a frame is taken as held at a run's end.
  const double moving = std::max<double>(kMovingUs, stray / 3.0);
  std::vector<int32_t> v, wide;
  std::vector<size_t> wide_at;
  for (int32_t k = 1; k <= channel_count; ++k) {
    const auto kk = static_cast<size_t>(k);
    v.clear();
    for (const size_t i : agreeing) v.push_back(counted(frames, i, *runs[i], k));
    const int32_t median = base::lower_median(v);
    // The ends from the wider medians, where any frame has one.
    wide.clear();
    wide_at.clear();
    if (strays)
      for (const size_t i : agreeing)
        if (const std::optional<int32_t> m = wide_value(frames, i, channel_count, kk, moving)) {
          wide.push_back(*m);
          wide_at.push_back(i);
        }
    if (wide.empty()) {
      const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
      out.servos.push_back({k, *lo, median, *hi});
    } else {
      out.servos.push_back({k, plateau_end(frames, wide_at, wide, kk, stray, -1), median,
                            plateau_end(frames, wide_at, wide, kk, stray, 1)});
    }
  }
  return out;
}

}  // namespace sig
