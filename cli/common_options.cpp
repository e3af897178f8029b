/*
 * Registers the shared options on a subcommand, each bound to a field of the caller's struct.
 * Parsing fills those fields later, so the struct must outlive it. The render set builds on the
 * output set, because RenderOptions derives from OutputOptions. Ranges and names are checked here
 * only where an option carries a check; the rest is left to the code that uses the values.
 */
#include "cli/common_options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <climits>

#include "cli/command_errors.h"
#include "cli/synopsis.h"
#include "media/container_table.h"
#include "media/writer.h"

namespace cli {

std::optional<int> parse_int(const std::string& text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars accepts a leading minus but not a plus, so the plus is skipped by hand.
  if (begin != end && *begin == '+') ++begin;
  int value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // Requiring ptr to reach the end refuses trailing text: "12x" parses as 12 but stops at the x.
  // Empty text and a value beyond int, such as 99999999999, come back as an error in ec.
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return value;
}

void add_output_options(CLI::App& sub, OutputOptions& o) {
  sub.add_option("-o,--output", o.output,
                 "output file: " + media::container_extensions_text() + " (frame_%05d.png for a sequence)")
      ->type_name("OUTPUT")
      ->required();
  sub.add_flag("-y", o.overwrite, "overwrite an existing output")->group(kCommonGroup);
  add_selection_options(sub, o);
  sub.add_flag("--quiet", o.quiet, "no progress line or summary")->group(kCommonGroup);
  sub.add_option("--video-codec", o.video_codec, "video encoder (default libx264; ffv1 for lossless)")
      ->type_name("NAME")
      ->group(kCommonGroup);
  // The callback runs only when the option is given, so crf stays empty otherwise and a default
  // can still be told from a chosen value. The range is that of the widest scale named, so 55
  // passes here whatever the encoder.
  sub.add_option_function<int>(
         "--crf", [&o](const int& v) { o.crf = v; },
         "quality on the encoder's own scale: libx264 and libx265 0-51 (default 18 and 22), VP9 0-63 (default 31)")
      ->check(CLI::Range(0, 63))
      ->type_name("N")
      ->group(kCommonGroup);
  sub.add_option_function<std::string>(
         "--preset", [&o](const std::string& v) { o.preset = v; }, "libx264 or libx265 preset (default medium)")
      ->type_name("NAME")
      ->group(kCommonGroup);
  sub.add_option("--pix-fmt", o.pixel_format,
                 "pixel format of the video written (default: yuv420p for H.264, 4:2:0 at the input's depth for HEVC "
                 "and VP9, the input's own family for FFV1, ProRes and PNG)")
      ->type_name("NAME")
      ->check(CLI::Validator(
          [](std::string& name) {
            // A CLI11 validator accepts with an empty string; other text is the error shown to the
            // user.
            return media::is_pixel_format_name(name)
                       ? std::string()
                       : "there is no pixel format named '" + name + "'; ffmpeg -pix_fmts lists them";
          },
          ""))
      ->group(kCommonGroup);
}

void add_render_options(CLI::App& sub, RenderOptions& o) {
  sub.add_option("INPUT", o.input, "input media file (video with audio)")->required();
  sub.add_option("--plugin", o.plugin, "plugin module (default: Quorvane.so beside quorvane, else in ../lib/quorvane/ from it)")
      ->type_name("PATH")
      ->group(kCommonGroup);
  // Registered here and not with the output options, so commands that write a clip of their own
  // leave the field false.
  sub.add_flag("--overlay-only", o.overlay_only,
               "write only what the plugin draws, over transparency: .mov (ProRes 4444), .webm (VP9), .mkv (FFV1) "
               "or .png with alpha");
  add_output_options(sub, o);
  add_audio_options(sub, o.audio);
  add_panel_options(sub, o.panel);
}

void add_audio_options(CLI::App& sub, AudioOptions& o) {
  // Streams count from 0 and channels from 1, and both are stored as typed. An empty optional
  // means the choice is left to the search.
  sub.add_option_function<int>(
         "--audio-stream", [&o](const int& v) { o.stream = v; },
         "audio stream with the pulse train, from 0 as ffmpeg's a:N (default: found)")
      ->type_name("N")
      ->group(kCommonGroup);
  sub.add_option_function<int>(
         "--audio-channel", [&o](const int& v) { o.channel = v; }, "channel of that stream, from 1 (default: found)")
      ->type_name("N")
      ->group(kCommonGroup);
  sub.add_flag("--raw-audio", o.raw, "give the module the decoded samples without conditioning")->group(kCommonGroup);
}

}  // namespace cli
