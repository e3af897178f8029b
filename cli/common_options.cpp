#include "cli/common_options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <climits>

#include "cli/command_errors.h"

namespace cli {

std::optional<int> parse_int(const std::string& text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;
  int value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return value;
}

void add_output_options(CLI::App& sub, OutputOptions& o) {
  sub.add_option("-o,--output", o.output,
                 "output file: .mp4/.mkv/.mov/.nut..., or .png (frame_%05d.png for a sequence)")
      ->required();
  sub.add_flag("-y", o.overwrite, "overwrite an existing output");
  sub.add_option("--frames", o.frames, "only frames FIRST:LAST (inclusive, counted from 0)");
  sub.add_flag("--quiet", o.quiet, "no progress line or summary");
  sub.add_option("--video-codec", o.video_codec, "video encoder (default libx264; ffv1 for lossless)");
  sub.add_option_function<int>(
         "--crf", [&o](const int& v) { o.crf = v; }, "libx264 quality, 0-51 (default 18)")
      ->check(CLI::Range(0, 51));
  sub.add_option_function<std::string>(
      "--preset", [&o](const std::string& v) { o.preset = v; }, "libx264 preset (default medium)");
}

void add_render_options(CLI::App& sub, RenderOptions& o) {
  sub.add_option("INPUT", o.input, "input media file (video with audio)")->required();
  sub.add_option("--plugin", o.plugin, "plugin module (default: Quorvane.so beside quorvane)");
  add_output_options(sub, o);
}

FrameRange parse_frame_range(const std::string& text, int frame_count) {
  FrameRange range{0, frame_count - 1};
  if (text.empty()) return range;
  const size_t colon = text.find(':');
  std::optional<int> first, last;
  if (colon != std::string::npos) {
    first = parse_int(text.substr(0, colon));
    last = parse_int(text.substr(colon + 1));
  }
  if (!first || !last || *first < 0 || *last < *first)
    throw UsageError("--frames '" + text + "' is not a range; write FIRST:LAST, e.g. --frames 0:99");
  if (*last >= frame_count)
    throw UsageError("--frames " + text + " reaches past the input's last frame " + std::to_string(frame_count - 1) +
                     "; use a range within 0:" + std::to_string(frame_count - 1));
  range.first = *first;
  range.last = *last;
  return range;
}

}  // namespace cli
