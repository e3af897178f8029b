// Which frames a command works on: by number (--frames FIRST:LAST or N) or by
// time (--start T with --duration D or --end T), never both.
//
// Times are seconds ("12", "12.5", "1500ms") or [HH:]MM:SS[.fraction]
// ("1:02:03.5"), as ffmpeg's -ss, -t and -to take them. They select the
// frames whose time lies in [start, end): frame n's time is n * den / num of
// the clip's rate. An end past the clip's last frame stops at it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/frame_timeline.h"
#include "filter/host_interface.h"

namespace CLI {
class App;
}

namespace cli {

struct FrameRange {
  int first = 0;
  int last = 0;  // inclusive
};

struct FrameSelection {
  std::string frames;  // FIRST:LAST or N, empty for all
  std::string start, duration, end;  // times, empty when not given
};

// --frames, --start, --duration, --end.
void add_selection_options(CLI::App& sub, FrameSelection& selection);

// The frames `selection` picks from a clip of frame_count frames at
// fps_num/fps_den. Throws UsageError.
FrameRange select_frames(const FrameSelection& selection, int frame_count, int fps_num, int fps_den);
FrameRange select_frames(const FrameSelection& selection, const VideoInfo& vi);
// The same over frames at their own times (a variable-rate input): a time
// picks the frames whose own time lies in [start, end).
FrameRange select_frames(const FrameSelection& selection, const base::FrameTimeline& timeline);

// The line that tells which frames a time selection picked, e.g.
// "frames 25:49 (1.000 s to 2.000 s at 25/1 fps)"; nothing for a selection by
// number or none.
std::optional<std::string> selection_note(const FrameSelection& selection, const FrameRange& range, int fps_num,
                                          int fps_den);
// "frames 25:49 (1.000 s to 2.000 s, at their own times)" for a variable rate.
std::optional<std::string> selection_note(const FrameSelection& selection, const FrameRange& range,
                                          const base::FrameTimeline& timeline);

// "FIRST:LAST" or "N" within a clip of frame_count frames; an empty text is
// every frame. Throws UsageError.
FrameRange parse_frame_range(const std::string& text, int frame_count);

// A time as ffmpeg writes durations, in whole microseconds; nullopt when the
// text is not one (negative times included).
std::optional<int64_t> parse_time_us(const std::string& text);

}  // namespace cli
