/*
 * Builds the file name of one numbered picture in a single pass over its pattern, and throws
 * unless exactly one number was filled in.
 */
#include "media/image_pattern.h"

#include <cctype>
#include <cstdio>

#include "media/media_error.h"

namespace media {

bool has_pattern(const std::string& path) { return path.find('%') != std::string::npos; }

// "frame_%05d.png" with 42 gives "frame_00042.png"; a number wider than the field is written in
// full.
std::string expand_pattern(const std::string& pattern, int number) {
  std::string out;
  int conversions = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool zero = j < pattern.size() && pattern[j] == '0';
    if (zero) ++j;
    int width = 0;
    // Reading stops once the width reaches 100, so it cannot overflow and the check below rejects
    // it. The widest accepted field, 99, fits in digits.
    while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && width < 100)
      width = width * 10 + (pattern[j++] - '0');
    if (j >= pattern.size() || pattern[j] != 'd' || width >= 100)
      throw MediaError("'" + pattern + "' is not a picture name pattern; use one %d such as frame_%05d.png");
    char digits[128];
    std::snprintf(digits, sizeof digits, zero ? "%0*d" : "%*d", width, number);
    out += digits;
    ++conversions;
    i = j;
  }
  // Counted over the whole name, so "a%%b" and "%d_%d" both throw.
  if (conversions != 1)
    throw MediaError("'" + pattern + "' is not a picture name pattern; use one %d such as frame_%05d.png");
  return out;
}

bool is_png_name(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

}  // namespace media
