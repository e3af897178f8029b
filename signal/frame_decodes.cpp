#include "signal/frame_decodes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "signal/conditioned_reader.h"
#include "signal/frame_outcomes.h"

namespace sig {

base::AudioSpan frames_raw_span(int32_t first, int32_t last, int32_t rate, FrameRate fps) {
  const base::AudioSpan a = base::pulse_window_span(first, rate, fps.num, fps.den);
  const base::AudioSpan b = base::pulse_window_span(last, rate, fps.num, fps.den);
  // A read conditions the whole pieces it touches, each with its context:
  // one piece and one margin on either side covers them, rounded up.
  const int64_t reach = static_cast<int64_t>(std::ceil((kPieceMs + kLossyMarginMs) * 1e-3 * rate)) + 2;
  const int64_t start = std::min(a.start, b.start) - reach;
  const int64_t end = std::max(a.start + a.count, b.start + b.count) + reach;
  return {start, end - start};
}

void decode_frames(const SampleReader& raw, int32_t rate, FrameRate fps, int32_t first, int32_t last,
                   std::span<FrameDecode> out, const TrainEvidence* known, int64_t total_samples,
                   Coding coding) {
  assert(rate > 0 && fps.num > 0 && first >= 1 && last >= first - 1);
  assert(out.size() == static_cast<size_t>(last - first + 1));
  ConditionedReader conditioned(raw, rate, known, total_samples, coding);
  std::vector<int32_t> window(static_cast<size_t>(base::pulse_window_span(first, rate, fps.num, fps.den).count));
  // A decode writes every value up to the count it finds, so the table's
  // earlier contents never show in a frame's reading: a run may start afresh.
  telemetry::ChannelTable table = telemetry::initial_channel_table();
  for (int32_t n = first; n <= last; ++n) {
    conditioned.read(base::pulse_window_span(n, rate, fps.num, fps.den).start, window);
    decode_window(window, rate, &table);
    out[static_cast<size_t>(n - first)] = frame_decode(table);
  }
}

}  // namespace sig
