// The gauge file reader over any text, and the starting file inspect writes
// for any input name. Invariants: the reader refuses with its one error type
// or reads unique surface names; a starting file, whatever the name, reads
// back with no surface and the stream and channel it was written with.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "cli/command_errors.h"
#include "cli/gauge_file.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.take<uint8_t>();
  if ((flags & 1) == 0) {
    try {
      const cli::GaugeFile file = cli::parse_gauge_file(in.rest_string(), "fuzz.toml");
      std::set<std::string> names;
      for (const cli::SurfaceOption& s : file.surfaces)
        if (!names.insert(s.name).second) fuzz::fail("surface '" + s.name + "' read twice");
    } catch (const cli::UsageError& e) {
      if (std::string(e.what()).rfind("fuzz.toml:", 0) != 0) fuzz::fail(std::string("no FILE:LINE: ") + e.what());
    }
    return 0;
  }
  const int stream = in.take<uint8_t>() % 4;
  const int channel = 1 + in.take<uint8_t>() % 8;
  std::vector<cli::MeasuredServo> servos;
  for (int k = 1, count = in.take<uint8_t>() % 11; k <= count; ++k) {
    const auto lo = static_cast<int16_t>(in.take<uint16_t>()), hi = static_cast<int16_t>(in.take<uint16_t>());
    servos.push_back({k, std::min<int>(lo, hi), (lo + hi) / 2, std::max<int>(lo, hi)});
  }
  const std::string text = cli::starting_gauge_file(in.rest_string(), stream, channel, servos);
  try {
    const cli::GaugeFile back = cli::parse_gauge_file(text, "start.toml");
    if (!back.surfaces.empty()) fuzz::fail("the name put a surface into the starting file");
    if (back.audio_stream != stream || back.audio_channel != channel) fuzz::fail("stream or channel read back wrong");
  } catch (const cli::UsageError& e) {
    fuzz::fail(std::string("the starting file does not read back: ") + e.what());
  }
  return 0;
}
