// INPUT as the user gave it, ready to open: "-" is standard input. The media
// layer opens an input more than once (probe, frame count, audio, video), so
// a pipe is first copied to a temporary file, removed again when this object
// goes; standard input redirected from a file is opened again by its /proc
// name, without a copy. A file really named "-" is reached as ./-.
#pragma once

#include <string>

namespace cli {

class InputPath {
 public:
  // Throws RuntimeFailure when standard input cannot be read or copied.
  explicit InputPath(const std::string& given);
  ~InputPath();
  InputPath(const InputPath&) = delete;
  InputPath& operator=(const InputPath&) = delete;

  // The name to open.
  const std::string& path() const { return path_; }
  // The name messages use: the given one, or "standard input".
  const std::string& shown() const { return shown_; }

  // Called in a catch block: rethrows the failure being handled, with the
  // name opened replaced by the name shown where a message quotes it.
  [[noreturn]] void rethrow_in_own_words() const;

 private:
  std::string path_;
  std::string shown_;
  bool spooled_ = false;
};

}  // namespace cli
