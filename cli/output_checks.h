// Checks made before any work starts, so that a run that would end in a
// refusal refuses at once.
#pragma once

#include <string>
#include <vector>

#include "cli/common_options.h"

namespace cli {

// The outputs of one run must name different files (UsageError). Every
// output must not be the input (same file by device and inode, however it is
// named), must not be a folder, and must not exist unless overwrite
// (RuntimeFailure).
void check_outputs(const std::vector<std::string>& outputs, const std::string& input, bool overwrite);

// The files that writing `range` to `output` makes, checked as above; a single
// picture takes one frame only, and "-" (standard output) is refused: a
// container needs seeking (UsageError for both).
void check_clip_outputs(const std::string& output, const FrameRange& range, const std::string& input, bool overwrite);

}  // namespace cli
