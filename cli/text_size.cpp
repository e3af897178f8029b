#include "cli/text_size.h"

#include <cstdint>

namespace cli {

namespace {
constexpr int kBaseTextSize = 128;  // at 720 lines and fewer
constexpr int kBaseHeight = 720;
}  // namespace

int default_text_size(int picture_height) {
  if (picture_height <= kBaseHeight) return kBaseTextSize;
  return static_cast<int>(int64_t{kBaseTextSize} * picture_height / kBaseHeight);
}

}  // namespace cli
