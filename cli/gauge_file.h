// The gauge file: a pilot's layout of surfaces kept in TOML, so that the six
// numbers per surface are typed once.
//
//   text_size = 128
//   audio_stream = 0        # optional, as --audio-stream
//   audio_channel = 1       # optional, as --audio-channel
//
//   [panel]                 # optional, as --panel and --panel-opacity
//   x = "2%"                # pixels (an integer) or a string: "120", "2%", "-0"
//   y = "-2%"
//   width = "35%"
//   height = 200            # optional: from the picture's shape
//   opacity = 0.8           # optional, 0 to 1
//
//   [[surface]]
//   name = "elevator"
//   channel = 2
//   centre = -20
//   cup = -20
//   cdown = 20
//   up_end = -520
//   down_end = 480
//
// Every problem is a UsageError that starts with "FILE:LINE: ".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/panel_option.h"
#include "cli/surface_option.h"

namespace cli {

struct GaugeFile {
  std::optional<int> text_size;
  std::optional<int> audio_stream;   // from 0
  std::optional<int> audio_channel;  // from 1
  std::vector<SurfaceOption> surfaces;  // in the file's order, names unique
  std::optional<FilePanel> panel;
};

// Reads and checks the file at `path`.
GaugeFile read_gauge_file(const std::string& path);
// The same for text already read; `path` names it in the messages.
GaugeFile parse_gauge_file(std::string_view text, const std::string& path);

// The file's surfaces with those given on the command line in their place,
// matched by name; given names the file lacks come after the file's.
std::vector<SurfaceOption> merge_surfaces(const std::vector<SurfaceOption>& from_file,
                                          const std::vector<SurfaceOption>& given);

// One servo channel as inspect measured it, for a starting file.
struct MeasuredServo {
  int channel = 0;
  int min = 0;
  int median = 0;
  int max = 0;
};

// A starting gauge file: one commented-out [[surface]] per measured servo
// channel, with up_end/down_end from its range and centre from its median;
// the name and the deflections are left for the pilot. `stream` and
// `channel` are where the train was found.
std::string starting_gauge_file(const std::string& input, int stream, int channel,
                                const std::vector<MeasuredServo>& servos);

}  // namespace cli
