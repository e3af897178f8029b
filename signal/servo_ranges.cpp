#include "signal/servo_ranges.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>
#include <optional>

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
// mirrored (2 x neighbour - next), so that a stick still moving there keeps
// its value, while a frame off its neighbours' trend lies no further out
// than its neighbour.
int32_t counted(std::span<const FrameDecode> f, size_t i, size_t run, int32_t k) {
  const auto kk = static_cast<size_t>(k);
  if (run + 1 == i) return median3(f[i - 1].value[kk], f[i].value[kk], f[i + 1].value[kk]);
  const size_t near = run == i ? i + 1 : i - 1, far = run == i ? i + 2 : i - 2;
  const int64_t mirrored = 2 * static_cast<int64_t>(f[near].value[kk]) - f[far].value[kk];
  const auto m = static_cast<int32_t>(std::clamp<int64_t>(mirrored, INT32_MIN, INT32_MAX));
  return median3(f[i].value[kk], f[near].value[kk], m);
}

bool agrees(std::span<const FrameDecode> f, size_t i, size_t run, int32_t count) {
  for (int32_t k = 1; k <= count; ++k)
    if (std::abs(static_cast<int64_t>(f[i].value[static_cast<size_t>(k)]) - counted(f, i, run, k)) > kAgreeUs)
      return false;
  return true;
}

}  // namespace

ServoRanges servo_ranges(std::span<const FrameDecode> frames, int32_t channel_count) {
  assert(channel_count >= 1 && channel_count <= telemetry::kMaxDecodedChannels);
  ServoRanges out;
  std::vector<std::vector<int32_t>> values(static_cast<size_t>(channel_count));
  for (size_t i = 0; i < frames.size(); ++i) {
    const std::optional<size_t> run = run_of(frames, i, channel_count);
    if (!run || !agrees(frames, i, *run, channel_count)) continue;
    ++out.agreeing_frames;
    for (int32_t k = 1; k <= channel_count; ++k) values[static_cast<size_t>(k - 1)].push_back(counted(frames, i, *run, k));
  }
  if (out.agreeing_frames == 0) return out;
  for (int32_t k = 1; k <= channel_count; ++k) {
    std::vector<int32_t>& v = values[static_cast<size_t>(k - 1)];
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>((v.size() - 1) / 2);
    std::nth_element(v.begin(), mid, v.end());
    const int32_t median = *mid;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    out.servos.push_back({k, *lo, median, *hi});
  }
  return out;
}

}  // namespace sig
