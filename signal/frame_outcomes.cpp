/*
 * Narrows a window to 16-bit mono for the pulse decoder and tallies the resulting channel counts
 * into totals and merged stretches of failed frames.
 */
#include "signal/frame_outcomes.h"

#include <algorithm>
#include <vector>

#include "base/window_samples.h"
#include "telemetry/pulse_decoder.h"

namespace sig {

int32_t decode_window(std::span<const int32_t> window, int32_t rate, telemetry::ChannelTable* table) {
  // Both sample scales fit 16 bits, which the decoder reads as they are.
  std::vector<int16_t> s(window.size());
  // Clamping makes 40000 read as 32767; a bare cast would wrap it to -25536, on the opposite side
  // of zero.
  for (size_t i = 0; i < window.size(); ++i) s[i] = static_cast<int16_t>(std::clamp(window[i], -32768, 32767));
  base::WindowSamples view;
  view.data = reinterpret_cast<const uint8_t*>(s.data());
  view.len = static_cast<int32_t>(s.size());
  view.sample_frame_bytes = 2;
  view.channel = 0;
  view.int16 = true;
  telemetry::ChannelTable scratch;
  telemetry::ChannelTable& t = table ? *table : scratch;
  telemetry::decode_pulse_train(view, rate, t);
  return t.channel_count;
}

void DecodeTally::add(int32_t frame, int32_t channel_count) {
  ++frames_;
  if (decoded(channel_count)) {
    ++decoded_;
    return;
  }
  // Only a directly following frame extends the last stretch: failures at 4, 5 and 7 give {4,5}
  // and {7,7}.
  if (!missing_.empty() && missing_.back().last + 1 == frame)
    missing_.back().last = frame;
  else
    missing_.push_back({frame, frame});
}

}  // namespace sig
