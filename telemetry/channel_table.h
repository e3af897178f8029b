// What the pulse decoder knows about each servo channel.
#pragma once

#include <cstdint>
#include <limits>

#include "base/pulse_train_limits.h"

namespace telemetry {

constexpr int32_t kNeutralPulseUs = 1520;  // the pulse width that counts as zero
using base::kMaxDecodedChannels;
constexpr int32_t kChannelSlots = 12;  // slots 11 and 12 are never decoded

// Channel numbers run from 1; index 0 of the arrays is unused.
struct ChannelTable {
  int32_t channel_count = 8;              // -2 no sync gap, -1 no pulse after it, else channels decoded
  int32_t value[kChannelSlots + 1] = {};  // pulse width minus neutral, microseconds
  int32_t neutral[kChannelSlots + 1] = {};
  int32_t min[kChannelSlots + 1] = {};
  int32_t max[kChannelSlots + 1] = {};
};

// The table as the filter starts it: a count of 8 until the first decode,
// every value 0 at the neutral width, extremes that the first value sets.
constexpr ChannelTable initial_channel_table() {
  ChannelTable t;
  t.channel_count = 8;
  for (int32_t k = 1; k <= kChannelSlots; ++k) {
    t.value[k] = 0;
    t.neutral[k] = kNeutralPulseUs;
    t.min[k] = INT32_MAX;
    t.max[k] = INT32_MIN;
  }
  return t;
}

}  // namespace telemetry
