// How the command reports what went wrong. main() catches these at one place
// and turns them into the one error line and the exit code:
//   UsageError      exit 2  the command line itself is wrong
//   RuntimeFailure  exit 1  a file, the media or the work failed
// (media::MediaError also exits 1; AvisynthError from the plugin exits 1
// and its text is printed unchanged. A failure after SIGINT or SIGTERM
// exits 130 or 143 instead: see interrupt.h.)
#pragma once

#include <stdexcept>
#include <string>

namespace cli {

class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

class RuntimeFailure : public std::runtime_error {
 public:
  explicit RuntimeFailure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace cli
