/*
 * Writes output under a temporary name and moves it to the final one on commit. A non-empty
 * temp_path_ means work is still pending: commit() and discard() both clear it, which turns later
 * calls and the destructor into no-ops. The free functions build on this, filling a file through a
 * stream or committing several as a group.
 */
#include "media/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "media/media_error.h"

namespace media {

namespace {

// Keeps the slash so a name can be appended directly: "a/b.mp4" gives "a/", and a bare "b.mp4"
// gives "", the current folder.
std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// umask() reports the old mask only by setting a new one, so the mask is put back at once.
mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

TempOutput::TempOutput(std::string final_path) : final_path_(std::move(final_path)) {
  std::string name = name_of(final_path_);
  if (name.empty() || name == "." || name == "..")
    throw MediaError("cannot write '" + final_path_ + "': it names a folder, not a file; give a file name");
  // Followed through links: a link to /dev/null writes into the device too.
  struct stat node {};
  if (stat(final_path_.c_str(), &node) == 0 && !S_ISREG(node.st_mode) && !S_ISDIR(node.st_mode)) {
    direct_ = true;
    temp_path_ = final_path_;
    return;
  }
  // "out/clip.mp4" becomes "out/.clip.mp4.part-XXXXXX"; mkstemp replaces the X's in place, hence
  // the writable, null-terminated buffer.
  std::string pattern = folder_of(final_path_) + "." + name + ".part-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = mkstemp(buffer.data());
  if (fd < 0) {
    // Saved before the message is built, since string work may change errno.
    int err = errno;
    throw MediaError("cannot write '" + final_path_ + "': " + std::strerror(err) +
                     "; check that its folder exists and can be written");
  }
  // mkstemp makes the file private; the output gets the usual permissions.
  fchmod(fd, 0666 & ~current_umask());
  // Just the name is kept; writers open path() themselves.
  close(fd);
  temp_path_ = buffer.data();
}

TempOutput::TempOutput(TempOutput&& other) noexcept
    : final_path_(std::move(other.final_path_)), temp_path_(std::move(other.temp_path_)), direct_(other.direct_) {
  // A moved-from string need not be empty, and a leftover name would make the old object's
  // destructor delete the file.
  other.temp_path_.clear();
}

TempOutput::~TempOutput() { discard(); }

void TempOutput::discard() {
  if (!temp_path_.empty() && !direct_) unlink(temp_path_.c_str());
  temp_path_.clear();
}

void TempOutput::commit(bool overwrite) {
  if (temp_path_.empty()) return;
  if (direct_) {
    temp_path_.clear();
    return;
  }
  int rc;
  if (overwrite) {
    rc = rename(temp_path_.c_str(), final_path_.c_str());
  } else {
    // The kernel checks for an existing name and renames in one step, so a file created meanwhile
    // is not lost.
    rc = renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, final_path_.c_str(), RENAME_NOREPLACE);
    if (rc < 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without the no-replace rename: a hard link fails on an existing name too.
      rc = link(temp_path_.c_str(), final_path_.c_str());
      // Both names now refer to the same file; removing the temporary one leaves the final one.
      if (rc == 0) unlink(temp_path_.c_str());
    }
  }
  if (rc < 0) {
    // Read before discard(), whose unlink may overwrite it.
    int err = errno;
    discard();
    if (err == EEXIST)
      throw MediaError("'" + final_path_ +
                       "' appeared while it was being written; nothing was replaced, use -y to overwrite");
    throw MediaError("cannot put '" + final_path_ + "' in place: " + std::strerror(err));
  }
  temp_path_.clear();
}

void commit_all(std::vector<TempOutput>& files, bool overwrite) {
  // Ends up as the index of the file that failed: if the third of three does, done is 2 and files
  // 0 and 1 are taken back.
  size_t done = 0;
  try {
    for (; done < files.size(); ++done) files[done].commit(overwrite);
  } catch (...) {
    for (size_t i = 0; i < done; ++i)
      if (!files[i].direct()) unlink(files[i].final_path().c_str());
    for (TempOutput& file : files) file.discard();
    throw;
  }
}

TempOutput write_temp_file(const std::string& final_path, const std::function<void(std::ostream&)>& fill) {
  TempOutput file(final_path);
  std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
  if (!out) throw MediaError("cannot write '" + final_path + "'; check that its folder can be written");
  fill(out);
  // Closing flushes what is still buffered, so a write error may first show in the check after it.
  out.close();
  if (!out) throw MediaError("cannot write '" + final_path + "': the disk may be full");
  return file;
}

void write_whole_file(const std::string& final_path, bool overwrite, const std::function<void(std::ostream&)>& fill) {
  write_temp_file(final_path, fill).commit(overwrite);
}

}  // namespace media
