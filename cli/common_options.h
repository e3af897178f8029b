// Options shared by the subcommands that write a clip.
#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace cli {

struct FrameRange {
  int first = 0;
  int last = 0;  // inclusive
};

struct OutputOptions {
  std::string output;
  bool overwrite = false;
  bool quiet = false;
  std::string frames;  // FIRST:LAST, empty for all
  std::string video_codec;
  std::optional<int> crf;
  std::optional<std::string> preset;
};

struct RenderOptions : OutputOptions {
  std::string input;
  std::string plugin;  // empty: Quorvane.so beside the executable
};

// -o/--output, -y, --frames, --quiet, --video-codec, --crf, --preset.
void add_output_options(CLI::App& sub, OutputOptions& options);
// INPUT (positional), --plugin, and the output options.
void add_render_options(CLI::App& sub, RenderOptions& options);

// "FIRST:LAST" within a clip of frame_count frames; an empty text is every
// frame. Throws UsageError.
FrameRange parse_frame_range(const std::string& text, int frame_count);

// A whole decimal 32-bit integer with an optional sign, nothing else.
std::optional<int> parse_int(const std::string& text);

}  // namespace cli
