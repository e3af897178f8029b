/*
 * Builds the error for an input that yields no frame, and prints the truncation warning and the
 * closing summary to standard error, apart from standard output.
 */
#include "cli/write_messages.h"

#include <cstdio>

namespace cli {

RuntimeFailure nothing_decoded_failure(const std::string& input, int first) {
  return RuntimeFailure("no frame of '" + input + "' could be decoded from frame " + std::to_string(first) +
                        " on; the file may be damaged");
}

void warn_truncated(const std::string& input, int first, int written, int claimed) {
  // The last frame written is first + written - 1: 50 frames from 100 on end at 149, shown as
  // 100:149.
  std::fprintf(stderr, "quorvane: warning: '%s' ends after frame %d although it claims %d frames; wrote frames %d:%d\n",
               input.c_str(), first + written - 1, claimed, first, first + written - 1);
}

void report_written(const std::string& output, int written, const VideoInfo& vi, const std::string& description,
                    bool variable_rate) {
  std::string rate = std::to_string(vi.fps_numerator) + "/" + std::to_string(vi.fps_denominator) + " fps";
  // Wraps the rate text built above, so 30000/1001 stays visible as the nominal rate.
  if (variable_rate) rate = "variable frame rate (" + rate + " nominal)";
  std::fprintf(stderr, "wrote %s: %d frame%s, %dx%d, %s, %s\n", output.c_str(), written, written == 1 ? "" : "s",
               vi.width, vi.height, rate.c_str(), description.c_str());
}

}  // namespace cli
