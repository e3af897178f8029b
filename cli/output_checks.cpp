#include "cli/output_checks.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "cli/command_errors.h"
#include "media/writer.h"

namespace cli {

namespace {

// Two names of one file: the same path once links, "." and ".." are
// resolved, or the same existing file by device and inode.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ea, eb;
  const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a), ea);
  const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b), eb);
  if (!ea && !eb && ca == cb) return true;
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void check_outputs(const std::vector<std::string>& outputs, const std::string& input, bool overwrite) {
  // One output would overwrite the other: refused before anything is written.
  for (size_t i = 0; i < outputs.size(); ++i)
    for (size_t j = i + 1; j < outputs.size(); ++j)
      if (same_file(outputs[i], outputs[j]))
        throw UsageError("'" + outputs[i] + "' and '" + outputs[j] +
                         "' name the same file; give each output a name of its own");
  struct stat in {};
  const bool have_input = !input.empty() && stat(input.c_str(), &in) == 0;
  for (const std::string& path : outputs) {
    // The name itself, not what it points to: a dangling link is taken too,
    // and the rename at the end would refuse it after all the work.
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0) continue;  // not there yet: fine
    struct stat out {};
    const bool target = stat(path.c_str(), &out) == 0;
    if (target && have_input && out.st_dev == in.st_dev && out.st_ino == in.st_ino)
      throw RuntimeFailure("'" + path + "' is the input file; write the output to another name");
    if (target && S_ISDIR(out.st_mode))
      throw RuntimeFailure("'" + path + "' is a folder; give a file name for the output");
    if (!overwrite) throw RuntimeFailure("'" + path + "' exists; use -y to overwrite it");
  }
}

void check_clip_outputs(const std::string& output, const FrameRange& range, const std::string& input, bool overwrite) {
  if (output == "-")
    throw UsageError("cannot write a render to standard output ('-o -'): its container needs seeking; give a file "
                     "name, or ./- for a file named '-'");
  const int count = range.last - range.first + 1;
  if (const std::string problem = media::picture_count_problem(output, count); !problem.empty())
    throw UsageError(problem);
  check_outputs(media::output_paths(output, range.first, range.last), input, overwrite);
}

}  // namespace cli
