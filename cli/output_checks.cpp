#include "cli/output_checks.h"

#include <sys/stat.h>

#include "cli/command_errors.h"

namespace cli {

void check_outputs(const std::vector<std::string>& outputs, const std::string& input, bool overwrite) {
  struct stat in {};
  const bool have_input = !input.empty() && stat(input.c_str(), &in) == 0;
  for (const std::string& path : outputs) {
    struct stat out {};
    if (stat(path.c_str(), &out) != 0) continue;  // not there yet: fine
    if (have_input && out.st_dev == in.st_dev && out.st_ino == in.st_ino)
      throw RuntimeFailure("'" + path + "' is the input file; write the output to another name");
    if (S_ISDIR(out.st_mode)) throw RuntimeFailure("'" + path + "' is a folder; give a file name for the output");
    if (!overwrite) throw RuntimeFailure("'" + path + "' exists; use -y to overwrite it");
  }
}

}  // namespace cli
