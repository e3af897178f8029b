/*
 * Settles which file name stands for INPUT, so that later code can open it repeatedly even when
 * the data comes from a pipe. The constructor picks the name and, for a pipe, has spool_stdin copy
 * everything to a temporary file before it returns; the destructor removes that copy.
 * rethrow_in_own_words keeps the substitute name out of error messages.
 */
#include "cli/input_path.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/command_errors.h"
#include "cli/interrupt.h"
#include "media/media_error.h"

namespace cli {

namespace {

constexpr const char* kStdinName = "standard input";

std::string spool_folder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// Copies standard input to a new file there; returns its name.
std::string spool_stdin() {
  std::string name = spool_folder() + "/quorvane-stdin-XXXXXX";
  // mkstemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
  std::vector<char> templ(name.begin(), name.end());
  templ.push_back('\0');
  const int fd = mkstemp(templ.data());
  if (fd < 0)
    throw RuntimeFailure("cannot keep a copy of standard input in " + spool_folder() + ": " + std::strerror(errno) +
                         "; set TMPDIR to a folder that can be written");
  name = templ.data();
  std::vector<char> buffer(1 << 20);
  std::string failure;
  for (;;) {
    if (interrupted()) {
      failure = "interrupted while reading standard input";
      break;
    }
    // Wait in short steps, so an interrupt is seen while the pipe is idle.
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&in, 1, 200);
    // After 200 ms without data the loop goes round to test interrupted() again. Other poll errors
    // fall through to read, which reports them.
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      failure = std::string("cannot read standard input: ") + std::strerror(errno);
      break;
    }
    // write may take less than asked: of 1000 bytes it may accept 600, and the next turn writes
    // the remaining 400.
    for (ssize_t done = 0; done < got && failure.empty();) {
      const ssize_t put = write(fd, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0)
        failure = "cannot keep a copy of standard input in " + spool_folder() + ": " + std::strerror(errno) +
                  "; is the disk full?";
      else
        done += put;
    }
    if (!failure.empty()) break;
  }
  if (close(fd) != 0 && failure.empty()) failure = "cannot keep a copy of standard input: " + std::string(std::strerror(errno));
  // The copy is removed here because the constructor has not finished, so ~InputPath will not run.
  if (!failure.empty()) {
    unlink(name.c_str());
    throw RuntimeFailure(failure);
  }
  return name;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // Moving past the inserted text prevents an endless loop when `to` contains `from`. `from` must
  // not be empty.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

InputPath::InputPath(const std::string& given) : path_(given), shown_(given) {
  if (given != "-") return;
  shown_ = kStdinName;
  struct stat st {};
  if (fstat(STDIN_FILENO, &st) != 0) throw RuntimeFailure("standard input is closed; give INPUT as a file name");
  if (S_ISREG(st.st_mode)) {
    // A redirected file opens again from its start under this name.
    path_ = "/proc/self/fd/0";
    return;
  }
  if (isatty(STDIN_FILENO))
    throw UsageError("INPUT '-' reads standard input, which is a terminal; pipe a file in or give its name");
  path_ = spool_stdin();
  spooled_ = true;
}

InputPath::~InputPath() {
  if (spooled_) unlink(path_.c_str());
}

void InputPath::rethrow_in_own_words() const {
  // A bare throw needs an exception in flight, or the program terminates. The quotes are part of
  // the search, so "'/tmp/x' is empty" becomes "standard input is empty". Exceptions of types not
  // caught below pass on unchanged.
  if (path_ == shown_) throw;
  const std::string from = "'" + path_ + "'";
  try {
    throw;
  } catch (const media::MediaError& e) {
    throw media::MediaError(replaced(e.what(), from, shown_));
  } catch (const UsageError& e) {
    throw UsageError(replaced(e.what(), from, shown_));
  } catch (const RuntimeFailure& e) {
    throw RuntimeFailure(replaced(e.what(), from, shown_));
  }
}

}  // namespace cli
