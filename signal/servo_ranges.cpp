#include "signal/servo_ranges.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace sig {

namespace {

int32_t median3(int32_t a, int32_t b, int32_t c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

bool agrees(std::span<const FrameDecode> f, size_t i, int32_t count) {
  auto whole = [&](size_t j) { return j < f.size() && f[j].channel_count == count; };
  if (!whole(i)) return false;
  const bool before = i > 0 && whole(i - 1);
  const bool after = whole(i + 1);
  if (!before && !after) return false;
  for (int32_t k = 1; k <= count; ++k) {
    const int32_t v = f[i].value[static_cast<size_t>(k)];
    int32_t ref;
    if (before && after)
      ref = median3(f[i - 1].value[static_cast<size_t>(k)], v, f[i + 1].value[static_cast<size_t>(k)]);
    else
      ref = f[before ? i - 1 : i + 1].value[static_cast<size_t>(k)];
    if (std::abs(static_cast<int64_t>(v) - ref) > kAgreeUs) return false;
  }
  return true;
}

}  // namespace

ServoRanges servo_ranges(std::span<const FrameDecode> frames, int32_t channel_count) {
  assert(channel_count >= 1 && channel_count <= telemetry::kMaxDecodedChannels);
  ServoRanges out;
  std::vector<std::vector<int32_t>> values(static_cast<size_t>(channel_count));
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!agrees(frames, i, channel_count)) continue;
    ++out.agreeing_frames;
    const bool inner = i > 0 && i + 1 < frames.size() && frames[i - 1].channel_count == channel_count &&
                       frames[i + 1].channel_count == channel_count;
    for (int32_t k = 1; k <= channel_count; ++k) {
      const auto kk = static_cast<size_t>(k);
      const int32_t v = frames[i].value[kk];
      values[kk - 1].push_back(inner ? median3(frames[i - 1].value[kk], v, frames[i + 1].value[kk]) : v);
    }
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
