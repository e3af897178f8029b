// The live progress line on stderr: frames done of total, frames per second
// and the time left. Shown only when stderr is a terminal and not --quiet;
// redrawn a few times a second, wiped when the work ends.
#pragma once

#include <chrono>
#include <string>

namespace cli {

class Progress {
 public:
  Progress(int total, bool quiet);
  ~Progress() { clear(); }
  void update(int done);
  void clear();

  // The line for `done` of `total` after `seconds`, e.g.
  // "frame 120 of 600, 48.0 fps, 0:10 left".
  static std::string line(int done, int total, double seconds);

 private:
  using Clock = std::chrono::steady_clock;
  int total_;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

}  // namespace cli
