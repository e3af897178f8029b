// What the pulse decoder knows about each servo channel.
#pragma once

#include <cstdint>

namespace telemetry {

constexpr int32_t kNeutralPulseUs = 1520;  // the pulse width that counts as zero
constexpr int32_t kMaxDecodedChannels = 10;
constexpr int32_t kChannelSlots = 12;  // slots 11 and 12 are never decoded

// Channel numbers run from 1; index 0 of the arrays is unused.
struct ChannelTable {
  int32_t channel_count = 8;              // -2 no sync gap, -1 no pulse after it, else channels decoded
  int32_t value[kChannelSlots + 1] = {};  // pulse width minus neutral, microseconds
  int32_t neutral[kChannelSlots + 1] = {};
  int32_t min[kChannelSlots + 1] = {};
  int32_t max[kChannelSlots + 1] = {};
};

}  // namespace telemetry
