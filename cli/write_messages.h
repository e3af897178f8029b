// What a write says: its failures that are not the writer's own, the warning
// for an input shorter than it claims, and the summary line.
#pragma once

#include <string>

#include "cli/command_errors.h"
#include "filter/host_interface.h"

namespace cli {

// No frame from `first` on could be read from `input`.
RuntimeFailure nothing_decoded_failure(const std::string& input, int first);

// "quorvane: warning: 'IN' ends after frame ... although it claims ... frames; wrote frames ..."
void warn_truncated(const std::string& input, int first, int written, int claimed);

// "wrote OUT: N frames, WxH, R fps, DESCRIPTION"; frames at their own times
// (variable_rate): "..., variable frame rate (R fps nominal), ...".
void report_written(const std::string& output, int written, const VideoInfo& vi, const std::string& description,
                    bool variable_rate = false);

}  // namespace cli
