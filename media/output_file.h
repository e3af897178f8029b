// A file that appears at its final name only when it is complete: it is
// written under a temporary name beside the final one (same folder, so the
// rename is atomic) and renamed into place by commit(). Until then, and when
// the object goes away without a commit, the temporary file is removed.
//
// A final name that is already a node other than a file or a folder (a
// device such as /dev/null, a FIFO, a pipe as /proc/self/fd/1) is written
// into directly, as other tools do: a rename would replace the node itself
// with a regular file. Nothing is renamed or removed then, and a failed run
// leaves what it wrote in the node.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace media {

class TempOutput {
 public:
  // Creates the temporary file; throws MediaError when the folder is missing
  // or cannot be written.
  explicit TempOutput(std::string final_path);
  TempOutput(TempOutput&& other) noexcept;
  TempOutput& operator=(TempOutput&&) = delete;
  TempOutput(const TempOutput&) = delete;
  ~TempOutput();

  // Where to write: the temporary file, or the node itself (direct()).
  const std::string& path() const { return temp_path_; }
  const std::string& final_path() const { return final_path_; }
  bool direct() const { return direct_; }

  // Renames into place. Without overwrite an existing file at the final name
  // is never replaced (MediaError instead).
  void commit(bool overwrite);
  // Removes the temporary file now.
  void discard();

 private:
  std::string final_path_;
  std::string temp_path_;  // empty once committed or discarded
  bool direct_ = false;
};

// Commits every file or none: when one fails, those already in place are
// removed again, so a failed run leaves none of its files behind.
void commit_all(std::vector<TempOutput>& files, bool overwrite);

// A whole file written under its temporary name by `fill`, not yet
// committed. Throws MediaError when it cannot be written (and leaves nothing).
TempOutput write_temp_file(const std::string& final_path, const std::function<void(std::ostream&)>& fill);

// write_temp_file, then commit.
void write_whole_file(const std::string& final_path, bool overwrite, const std::function<void(std::ostream&)>& fill);

}  // namespace media
