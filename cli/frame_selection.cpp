/*
 * Turns the frame options of a command into one inclusive range of frames. add_selection_options
 * stores the options as raw text, and select_frames later reads that text, either as frame numbers
 * or as times. Times become whole microseconds, then the first frame at or after each end, with
 * the frame at the end time left out. A timeline with a variable rate looks frames up by their own
 * times, while the other cases go by the constant rate. Bad input leaves as a UsageError, and
 * selection_note words the result of a selection by time.
 */
#include "cli/frame_selection.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "cli/command_errors.h"
#include "cli/common_options.h"
#include "cli/synopsis.h"

namespace cli {

namespace {

// 64 bits are too few: the longest time, 8.64e13 µs, times a rate numerator near 2^31 is about
// 1.9e23, while int64_t ends near 9.2e18.
__extension__ typedef __int128 Wide;  // a time in µs times a rate's numerator

constexpr int64_t kMicro = 1000000;
// Far beyond any clip and small enough that µs × any int rate fits in 128 bits.
constexpr int64_t kMaxTimeUs = int64_t{1000} * 24 * 3600 * kMicro;

// Refuses the empty text, signs and spaces, so std::stoll gets plain digits and a negative time is
// not accepted.
bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// "SS" or "SS.fraction" as µs (the fraction truncated to µs); nullopt on
// anything else.
std::optional<int64_t> seconds_us(const std::string& text) {
  // Without a dot, substr(0, npos) takes the whole text. A second dot, as in "1.2.3", ends up in
  // the fraction and fails the digit check.
  const size_t dot = text.find('.');
  const std::string whole = text.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  // "1.", ".5" and "1.5", but not "." alone.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // Twelve digits of seconds times 1,000,000 stay below 1e18, which fits in int64_t. Leading zeros
  // count towards the twelve.
  if (!whole.empty() && (!all_digits(whole) || whole.size() > 12)) return std::nullopt;
  if (!fraction.empty() && !all_digits(fraction)) return std::nullopt;
  int64_t us = whole.empty() ? 0 : std::stoll(whole) * kMicro;
  int64_t scale = kMicro / 10;
  // Each digit is worth a tenth of the one before, and after six digits scale reaches 0 and the
  // rest is dropped: "12.3456789" gives 12,345,678 µs.
  for (size_t i = 0; i < fraction.size() && scale > 0; ++i, scale /= 10) us += (fraction[i] - '0') * scale;
  return us;
}

// The first frame whose time is at or after `us`: ceil(us * num / (den * 1e6)).
int64_t first_frame_at(int64_t us, int fps_num, int fps_den) {
  // Adding bottom - 1 before the division rounds up. One second at 30000/1001 fps is 3e10 /
  // 1.001e9, about 29.97, so frame 30 is the first one not before it. The rate must be positive,
  // which select_frames checks before it calls this.
  const Wide top = Wide{us} * fps_num, bottom = Wide{fps_den} * kMicro;
  return static_cast<int64_t>((top + bottom - 1) / bottom);
}

std::string seconds_text(int64_t frame, int fps_num, int fps_den) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(frame) * fps_den / fps_num);
  return text;
}

// Puts the option's name into the error, since parse_time_us reports a bad text only as nullopt.
int64_t time_option(const std::string& name, const std::string& text) {
  const std::optional<int64_t> us = parse_time_us(text);
  if (!us)
    throw UsageError(name + " '" + text + "' is not a time; write seconds (12.5) or [HH:]MM:SS[.ms] (1:02.5)");
  return *us;
}

// An option given with an empty text counts as not given.
bool by_time(const FrameSelection& s) { return !s.start.empty() || !s.duration.empty() || !s.end.empty(); }

}  // namespace

// Texts with a colon are read field by field, the others as seconds with an optional unit.
// "1:02:03.5" takes 3,500,000 µs from its last field and 1 * 60 + 2 = 62 minutes from the others,
// in all 3,723,500,000 µs.
std::optional<int64_t> parse_time_us(const std::string& text) {
  std::optional<int64_t> us;
  if (text.find(':') != std::string::npos) {
    // [HH:]MM:SS[.fraction]; minutes and seconds below 60 after the first field.
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t colon; (colon = text.find(':', from)) != std::string::npos; from = colon + 1)
      fields.push_back(text.substr(from, colon - from));
    fields.push_back(text.substr(from));
    if (fields.size() > 3) return std::nullopt;
    us = seconds_us(fields.back());
    // With a colon the seconds must stay below 60, so "1:75" is refused although "75" alone is a
    // valid time.
    if (!us || *us >= 60 * kMicro) return std::nullopt;
    int64_t minutes = 0;
    for (size_t i = 0; i + 1 < fields.size(); ++i) {
      // Nine digits keep the sum in range: 999,999,999 hours are about 3.6e18 µs, still within
      // int64_t. The limit on the time itself comes at the end.
      if (!all_digits(fields[i]) || fields[i].size() > 9) return std::nullopt;
      const int64_t v = std::stoll(fields[i]);
      // The first field may pass 59, so "90:00" is ninety minutes, but in "1:90:00" the 90 is
      // refused.
      if (i > 0 && v >= 60) return std::nullopt;
      minutes = minutes * 60 + v;
    }
    *us += minutes * 60 * kMicro;
  } else {
    std::string number = text;
    int64_t divide = 1;
    auto ends_with = [&](const char* suffix) {
      const std::string s(suffix);
      return number.size() > s.size() && number.compare(number.size() - s.size(), s.size(), s) == 0;
    };
    // "ms" and "us" have to be tried before "s", which both of them end in. The number is read as
    // seconds first and divided afterwards: "1500ms" becomes 1,500,000,000 and then 1,500,000 µs.
    // Division drops what is below a microsecond, so "1.5us" gives 1.
    if (ends_with("ms")) {
      number.resize(number.size() - 2);
      divide = 1000;
    } else if (ends_with("us")) {
      number.resize(number.size() - 2);
      divide = kMicro;
    } else if (ends_with("s")) {
      number.resize(number.size() - 1);
    }
    us = seconds_us(number);
    if (us) *us /= divide;
  }
  if (!us || *us > kMaxTimeUs) return std::nullopt;
  return us;
}

void add_selection_options(CLI::App& sub, FrameSelection& s) {
  sub.add_option("--frames", s.frames, "only frames FIRST:LAST (inclusive, counted from 0), or the one frame N")
      ->group(kCommonGroup)
      ->type_name("FIRST:LAST|N");
  sub.add_option("--start", s.start, "only from this time on: seconds or [HH:]MM:SS[.ms]")
      ->group(kCommonGroup)
      ->type_name("T");
  sub.add_option("--duration", s.duration, "only this long from --start")
      ->group(kCommonGroup)
      ->type_name("D");
  sub.add_option("--end", s.end, "only up to this time (not included)")
      ->group(kCommonGroup)
      ->type_name("T");
}

// An empty text gives the whole clip, and with a frame_count of 0 that is a range whose last is
// -1.
FrameRange parse_frame_range(const std::string& text, int frame_count) {
  FrameRange range{0, frame_count - 1};
  if (text.empty()) return range;
  const size_t colon = text.find(':');
  std::optional<int> first, last;
  if (colon != std::string::npos) {
    first = parse_int(text.substr(0, colon));
    last = parse_int(text.substr(colon + 1));
  } else {
    first = last = parse_int(text);
  }
  if (!first || !last || *first < 0 || *last < *first)
    throw UsageError("--frames '" + text + "' is not a range; write FIRST:LAST or N, e.g. --frames 0:99");
  // A number past the end is an error here, whereas an end time past the clip is cut back to the
  // last frame.
  if (*last >= frame_count)
    throw UsageError("--frames " + text + " reaches past the input's last frame " + std::to_string(frame_count - 1) +
                     "; use a range within 0:" + std::to_string(frame_count - 1));
  range.first = *first;
  range.last = *last;
  return range;
}

// The options of a selection by time, checked against each other.
void select_options_checked(const FrameSelection& s) {
  if (!s.frames.empty())
    throw UsageError("--frames and --start/--duration/--end both pick frames; give one or the other");
  if (!s.duration.empty() && !s.end.empty())
    throw UsageError("--duration and --end both say where to stop; give one of them");
  // The two times are compared before any frame is looked up, so an end that is not after the
  // start gets a message naming both options.
  if (!s.end.empty()) {
    const int64_t start = s.start.empty() ? 0 : time_option("--start", s.start);
    if (time_option("--end", s.end) <= start)
      throw UsageError("--end " + s.end + " is not after --start " + (s.start.empty() ? "0" : s.start) +
                       "; give a later --end");
  }
}

FrameRange select_frames(const FrameSelection& s, int frame_count, int fps_num, int fps_den) {
  if (!by_time(s)) return parse_frame_range(s.frames, frame_count);
  select_options_checked(s);
  if (fps_num <= 0 || fps_den <= 0) throw UsageError("the clip has no frame rate to select frames by time");
  const int64_t start = s.start.empty() ? 0 : time_option("--start", s.start);
  // With neither --duration nor --end the stop time is the largest one allowed, and the minimum
  // with frame_count below brings it back to the clip's end.
  int64_t end = kMaxTimeUs;
  if (!s.duration.empty()) end = start + time_option("--duration", s.duration);
  if (!s.end.empty()) end = time_option("--end", s.end);
  const int64_t first = first_frame_at(start, fps_num, fps_den);
  // stop is the first frame no longer taken. Both ends stay 64-bit until they are known to lie
  // within frame_count, which makes the casts to int at the end lossless.
  const int64_t stop = std::min<int64_t>(first_frame_at(end, fps_num, fps_den), frame_count);
  if (first >= frame_count)
    throw UsageError("--start " + s.start + " is past the input's end at " +
                     seconds_text(frame_count, fps_num, fps_den) + "; give an earlier time");
  // A span can fall between two frames: at 25 fps, 0.01 s to 0.03 s gives ceil(0.25) = 1 and
  // ceil(0.75) = 1, so nothing is picked.
  if (stop <= first)
    throw UsageError("the time that --start/--duration/--end give holds no frame at " + std::to_string(fps_num) +
                     "/" + std::to_string(fps_den) + " fps; make it longer");
  return FrameRange{static_cast<int>(first), static_cast<int>(stop - 1)};
}

FrameRange select_frames(const FrameSelection& s, const VideoInfo& vi) {
  return select_frames(s, vi.num_frames, vi.fps_numerator, vi.fps_denominator);
}

FrameRange select_frames(const FrameSelection& s, const base::FrameTimeline& t) {
  // A constant rate and a selection by number need no per-frame times, so both go through the
  // overload above.
  if (!t.variable() || !by_time(s)) return select_frames(s, t.frames(), t.fps_num(), t.fps_den());
  // The checks of the options, on the grid; then the frames by their own times.
  select_options_checked(s);
  const int64_t start = s.start.empty() ? 0 : time_option("--start", s.start);
  int64_t end = kMaxTimeUs;
  if (!s.duration.empty()) end = start + time_option("--duration", s.duration);
  if (!s.end.empty()) end = time_option("--end", s.end);
  const int32_t first = t.first_frame_at_us(start);
  const int32_t stop = t.first_frame_at_us(end);
  if (first >= t.frames()) {
    char at[32];
    // The time of the index one past the last frame serves as the end of the input.
    std::snprintf(at, sizeof at, "%.3f s", t.seconds(t.frames()));
    throw UsageError("--start " + s.start + " is past the input's end at " + at + "; give an earlier time");
  }
  if (stop <= first)
    throw UsageError("the time that --start/--duration/--end give holds no frame of this variable-rate input; make "
                     "it longer");
  return FrameRange{first, stop - 1};
}

std::optional<std::string> selection_note(const FrameSelection& s, const FrameRange& range,
                                          const base::FrameTimeline& t) {
  if (!t.variable()) return selection_note(s, range, t.fps_num(), t.fps_den());
  if (!by_time(s)) return std::nullopt;
  char text[128];
  // The second time belongs to the frame after the last one, so it tells where the selection stops
  // and not where its last frame starts.
  std::snprintf(text, sizeof text, "frames %d:%d (%.3f s to %.3f s, at their own times)", range.first, range.last,
                t.seconds(range.first), t.seconds(range.last + 1));
  return text;
}

std::optional<std::string> selection_note(const FrameSelection& s, const FrameRange& range, int fps_num,
                                          int fps_den) {
  if (!by_time(s)) return std::nullopt;
  return "frames " + std::to_string(range.first) + ":" + std::to_string(range.last) + " (" +
         seconds_text(range.first, fps_num, fps_den) + " to " + seconds_text(range.last + 1, fps_num, fps_den) +
         " at " + std::to_string(fps_num) + "/" + std::to_string(fps_den) + " fps)";
}

}  // namespace cli
