// Options shared by the subcommands that write a clip.
#pragma once

#include <optional>
#include <string>

#include "cli/frame_selection.h"
#include "cli/panel_option.h"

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

// Where the module's samples come from (audio_choice.h).
struct AudioOptions {
  std::optional<int> stream;   // --audio-stream, from 0
  std::optional<int> channel;  // --audio-channel, from 1
  bool raw = false;            // --raw-audio
};

struct RenderOptions : OutputOptions {
  std::string input;
  std::string plugin;  // empty: Quorvane.so beside the executable
  AudioOptions audio;
  PanelOptions panel;
  std::optional<FilePanel> file_panel;  // a gauge file's [panel]; the options win
};

// -o/--output, -y, the frame selection, --quiet, --video-codec, --crf, --preset, --pix-fmt.
void add_output_options(CLI::App& sub, OutputOptions& options);
// --audio-stream, --audio-channel, --raw-audio.
void add_audio_options(CLI::App& sub, AudioOptions& options);
// INPUT (positional), --plugin, --overlay-only, the output, audio and panel options.
void add_render_options(CLI::App& sub, RenderOptions& options);

// A whole decimal 32-bit integer with an optional sign, nothing else.
std::optional<int> parse_int(const std::string& text);

}  // namespace cli
