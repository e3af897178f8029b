// Runs the quorvane binary the way a user does and collects what it says.
#pragma once

#include <string>

#include "tests/media/ffmpeg_fixture.h"

namespace clitest {

struct Outcome {
  int exit_code = -1;
  std::string err;  // stderr
  std::string out;  // stdout, from in_folder() only
};

// `args` is appended to the command as shell text (quote paths with fixture::quote).
Outcome quorvane(const std::string& args, const fixture::TempDir& dir);

// Runs `args` with `dir` as the working folder, standard input from `input`
// (a shell redirection or pipe source such as "< f.mkv" or "cat f.mkv |";
// empty: /dev/null), and collects both stdout and stderr.
Outcome in_folder(const std::string& args, const fixture::TempDir& dir, const std::string& input = "");

// A clip whose first audio channel carries an 8-channel servo pulse train
// (20 ms cycle, widths `widths_us`, 400 us pulses), the second a tone; ffv1 video.
void make_pulse_clip(const std::string& path, int frames, const std::string& size = "64x48",
                     const std::string& audio_codec = "pcm_s16le", int rate = 48000);

// The pilot's edit of a starting gauge file: servo channel `servo`'s block
// uncommented, named, and given its deflections.
std::string fill_in_surface(std::string text, int servo, const std::string& name, int cup, int cdown);

}  // namespace clitest
