/*
 * Redraws one terminal line in place, with speed and time left averaged since construction.
 */
#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>

namespace cli {

Progress::Progress(int total, bool quiet)
    : total_(total), enabled_(!quiet && isatty(STDERR_FILENO)), start_(Clock::now()), last_(start_) {}

std::string Progress::line(int done, int total, double seconds) {
  const double fps = seconds > 0 ? done / seconds : 0.0;
  char text[160];
  if (fps > 0) {
    // 120 of 600 frames in 2.5 s is 48 fps; the remaining 480 take 10 s, shown as 0:10.
    long left = static_cast<long>((total - done) / fps + 0.5);
    std::snprintf(text, sizeof text, "frame %d of %d, %.1f fps, %ld:%02ld left", done, total, fps, left / 60,
                  left % 60);
  } else {
    std::snprintf(text, sizeof text, "frame %d of %d", done, total);
  }
  return text;
}

void Progress::update(int done) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // The first call and the last frame skip the 250 ms limit.
  if (shown_ && now - last_ < std::chrono::milliseconds(250) && done < total_) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::fprintf(stderr, "\r%s\033[K", line(done, total_, seconds).c_str());
  std::fflush(stderr);
  shown_ = true;
}

void Progress::clear() {
  // Makes a second call harmless, such as the destructor's after an explicit clear().
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace cli
