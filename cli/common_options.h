// Options shared by the subcommands that write a clip.
#pragma once

#include <optional>
#include <string>

#include "cli/frame_selection.h"

namespace CLI {
class App;
}

namespace cli {

// The frames to write (--frames or --start/--duration/--end) come first.
struct OutputOptions : FrameSelection {
  std::string output;
  bool overwrite = false;
  bool quiet = false;
  std::string video_codec;
  std::optional<int> crf;
  std::optional<std::string> preset;
  std::string pixel_format;  // empty: the encoder's default for the input
  // Only what the module draws, with alpha (--overlay-only, on renders).
  bool overlay_only = false;
};

struct RenderOptions : OutputOptions {
  std::string input;
  std::string plugin;  // empty: Quorvane.so beside the executable
};

// -o/--output, -y, the frame selection, --quiet, --video-codec, --crf, --preset, --pix-fmt.
void add_output_options(CLI::App& sub, OutputOptions& options);
// INPUT (positional), --plugin, --overlay-only and the output options.
void add_render_options(CLI::App& sub, RenderOptions& options);

// A whole decimal 32-bit integer with an optional sign, nothing else.
std::optional<int> parse_int(const std::string& text);

}  // namespace cli
