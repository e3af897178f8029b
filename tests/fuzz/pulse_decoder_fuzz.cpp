// The pulse decoder over any window: any bytes, 8- or 16-bit samples, any
// channel count and channel read, any rate. Invariants: the channel count
// lies between -2 and 10; exactly the decoded channels change, each value
// within its own min and max; and the decode is the same when repeated on a
// fresh table.
#include <cstdint>
#include <string>

#include "base/window_samples.h"
#include "fuzz_input.h"
#include "telemetry/pulse_decoder.h"

using telemetry::ChannelTable;

namespace {

ChannelTable fresh_table() {
  ChannelTable t;
  for (int k = 1; k <= telemetry::kChannelSlots; ++k) {
    t.value[k] = 1000 + k;  // a mark: slots that are not decoded keep it
    t.neutral[k] = telemetry::kNeutralPulseUs;
    t.min[k] = INT32_MAX;
    t.max[k] = INT32_MIN;
  }
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.take<uint8_t>();
  const bool int16 = (flags & 1) == 0;
  const int32_t channels = 1 + in.take<uint8_t>() % 8;
  const int32_t channel = in.take<uint8_t>() % channels;
  int32_t rate = in.take<int32_t>();
  // The decoder asks for a positive rate; every positive one is fair game.
  rate = static_cast<int32_t>(static_cast<uint32_t>(rate) & 0x7FFFFFFFu);
  if (rate == 0) rate = 1;
  const int32_t frame_bytes = channels * (int16 ? 2 : 1);
  const int32_t len = static_cast<int32_t>(in.rest_size() / static_cast<size_t>(frame_bytes));
  const base::WindowSamples samples{in.rest(), len, frame_bytes, channel, int16};

  ChannelTable table = fresh_table();
  telemetry::decode_pulse_train(samples, rate, table);
  const int32_t count = table.channel_count;
  if (count < -2 || count > telemetry::kMaxDecodedChannels)
    fuzz::fail("channel_count " + std::to_string(count) + " outside -2..10");
  for (int k = 1; k <= telemetry::kChannelSlots; ++k) {
    if (k <= count) {
      if (table.min[k] != table.value[k] || table.max[k] != table.value[k])
        fuzz::fail("channel " + std::to_string(k) + ": one decode must set min and max to its value");
    } else if (table.value[k] != 1000 + k || table.min[k] != INT32_MAX || table.max[k] != INT32_MIN) {
      fuzz::fail("channel " + std::to_string(k) + " above the decoded count " + std::to_string(count) + " changed");
    }
    if (table.neutral[k] != telemetry::kNeutralPulseUs) fuzz::fail("neutral changed");
  }

  // A second decode of the same window widens nothing and decodes the same.
  ChannelTable again = table;
  telemetry::decode_pulse_train(samples, rate, again);
  for (int k = 0; k <= telemetry::kChannelSlots; ++k)
    if (again.value[k] != table.value[k] || again.min[k] != table.min[k] || again.max[k] != table.max[k])
      fuzz::fail("the same window decoded twice gives another table");
  if (again.channel_count != count) fuzz::fail("the same window decoded twice gives another count");
  return 0;
}
