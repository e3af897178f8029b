// The one error type of the media layer: a full sentence that names the file,
// says what went wrong and, where there is one, what to do about it.
#pragma once

#include <stdexcept>
#include <string>

namespace media {

class MediaError : public std::runtime_error {
 public:
  explicit MediaError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace media
