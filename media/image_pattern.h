// File names of picture sequences: one %d conversion (%d, %5d or %05d)
// stands for the frame number; %% stands for a percent sign.
#pragma once

#include <string>

namespace media {

// True when the name holds a % (then it must be a valid pattern).
bool has_pattern(const std::string& path);

// The name for frame `number`; throws MediaError for anything but exactly one
// %d-style conversion.
std::string expand_pattern(const std::string& pattern, int number);

// True for names ending in .png (any letter case).
bool is_png_name(const std::string& path);

}  // namespace media
