// What the decoder takes as a servo pulse train. The decoder, the size of
// its window, the analysis of raw audio, the synthetic trains and the
// command's checks all go by these.
#pragma once

#include <cstdint>

namespace base {

constexpr int64_t kSyncGapNs = 3'000'000;    // a longer pause between rising edges separates pulse frames
constexpr int32_t kMaxDecodedChannels = 10;  // the decoder reads no more channels of a frame

}  // namespace base
