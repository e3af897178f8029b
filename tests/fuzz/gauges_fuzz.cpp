// The gauge layout and bars over any surface table the creation accepts, any
// channel values and a small frame with guard bytes around it. Invariants: no byte outside the
// picture changes, every pixel that changes turns bar green or bar red, and
// the labels are one per surface whose channel the table holds.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "telemetry/gauge_bars.h"
#include "telemetry/gauge_layout.h"
#include "tests/telemetry/guarded_frame.h"

using namespace telemetry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const int32_t width = in.in_range(0, 96);
  const int32_t height = in.in_range(0, 96);
  SurfaceTable surfaces{};
  int32_t configured = 0;
  for (int32_t s = 0; s < kSurfaceCount; ++s) {
    SurfaceConfig& c = surfaces[static_cast<size_t>(s)];
    c.surface = s;
    // What the creation lets through, as the layout expects: channel 0
    // (unconfigured) to 10, Cup negative, Cdown positive; the rest any value.
    c.channel = in.in_range(0, kMaxDecodedChannels);
    c.Cup = -1 - static_cast<int32_t>(in.take<uint32_t>() % 2147483647u);
    c.Cdown = 1 + static_cast<int32_t>(in.take<uint32_t>() % 2147483647u);
    c.centre = in.take<int32_t>();
    c.up_end = in.take<int32_t>();
    c.down_end = in.take<int32_t>();
    configured += c.channel >= 1 && c.channel <= kChannelSlots;
  }
  ChannelTable channels;
  channels.channel_count = in.in_range(-2, kMaxDecodedChannels);
  for (int k = 0; k <= kChannelSlots; ++k) channels.value[k] = in.take<int32_t>();

  lay_out_gauges(surfaces, width, height);
  telemetry_test::GuardedFrame frame(width, height);
  const GaugeLabels labels = draw_gauge_bars(frame.view(), surfaces, channels);
  if (!frame.guards_intact()) fuzz::fail("a byte outside the picture changed");
  for (int32_t r = 0; r < height; ++r)
    for (int32_t c = 0; c < width; ++c) {
      const uint32_t w = frame.at(r, c);
      if (w != telemetry_test::GuardedFrame::pattern(r, c) && w != kGreen && w != kRed)
        fuzz::fail("pixel (" + std::to_string(r) + ", " + std::to_string(c) + ") is neither the picture nor a bar");
    }
  if (labels.count != configured) fuzz::fail("not one label per surface with a channel in the table");
  // A second layout of the same table is the same layout.
  SurfaceTable again = surfaces;
  lay_out_gauges(again, width, height);
  for (int32_t s = 0; s < kSurfaceCount; ++s)
    if (again[static_cast<size_t>(s)].zero_row != surfaces[static_cast<size_t>(s)].zero_row ||
        again[static_cast<size_t>(s)].col_begin != surfaces[static_cast<size_t>(s)].col_begin)
      fuzz::fail("laying out twice moves a gauge");
  return 0;
}
