#include "telemetry/pulse_decoder.h"

#include <cassert>
#include <limits>

#include "telemetry/saturate.h"

namespace telemetry {

namespace {

template <typename Samples>
DecoderLevels measure_levels(const Samples& samples) {
  DecoderLevels lv;
  lv.window_max = std::numeric_limits<int32_t>::min();
  lv.window_min = std::numeric_limits<int32_t>::max();
  for (int32_t i = 0; i < samples.len; ++i) {
    const int32_t s = samples(i);
    if (s > lv.window_max) lv.window_max = s;
    if (s < lv.window_min) lv.window_min = s;
  }
  // Formed wide: an empty window sums the two start values (-1, giving 0).
  lv.threshold = static_cast<int32_t>((static_cast<int64_t>(lv.window_min) + lv.window_max) / 2);
  return lv;
}

}  // namespace

template <typename Samples>
DecoderLevels decode_pulse_train(const Samples& samples, int32_t audio_rate, ChannelTable& channels) {
  assert(samples.len >= 0 && (samples.len == 0 || samples.data != nullptr));
  const DecoderLevels lv = measure_levels(samples);
  if (audio_rate <= 0) {
    channels.channel_count = -2;
    return lv;
  }
  const int64_t ns = 1000000000 / audio_rate;
  const int32_t T = lv.threshold;

  int32_t j = -1;  // -1 looking for the sync gap, 0 waiting for the first pulse, else the channel being timed
  int32_t previous = std::numeric_limits<int32_t>::max();  // sample 0 is never an edge
  int64_t t = 0;
  int64_t last_edge = 0;  // the window's start counts as an edge
  for (int32_t i = 0; i < samples.len; ++i) {
    const int32_t d = samples(i);
    // The gap is tested before this sample's edge, so the edge that ends a
    // long pause still starts the pulse frame.
    if (t - last_edge > kSyncGapNs) {
      if (j < 0) {
        j = 0;
      } else if (j > 0) {
        break;
      }
    }
    if (d >= T && previous < T) {
      // d - T < d - previous, so off lies in 0..ns-1 and the divisor is positive.
      const int64_t off = (static_cast<int64_t>(d) - T) * ns / (static_cast<int64_t>(d) - previous);
      const int64_t edge = t - off;
      if (j > 0) {
        const int64_t width_us = (edge - last_edge) / 1000;
        const int32_t v = saturate32(width_us - channels.neutral[j]);
        channels.value[j] = v;
        if (v > channels.max[j]) channels.max[j] = v;
        if (v < channels.min[j]) channels.min[j] = v;
      }
      if (j >= 0) {
        ++j;
        if (j > kMaxDecodedChannels) break;
      }
      last_edge = edge;
    }
    previous = d;
    t += ns;
  }
  channels.channel_count = j - 1;
  return lv;
}

template DecoderLevels decode_pulse_train(const base::WindowSamples&, int32_t, ChannelTable&);
template DecoderLevels decode_pulse_train(const base::SampleSpan&, int32_t, ChannelTable&);

}  // namespace telemetry
