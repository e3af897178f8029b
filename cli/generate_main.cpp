// quorvane_generate man|bash: writes quorvane(1) or its bash completion to
// standard output, from the same option table as the command's --help. The
// build runs it; `make install` and the Debian package install what it wrote.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "cli/app.h"
#include "cli/bash_completion.h"
#include "cli/commands.h"
#include "cli/man_page.h"

int main(int argc, char** argv) {
  const std::string what = argc == 2 ? argv[1] : "";
  CLI::App app;
  cli::CommandAction action;
  cli::add_all_commands(app, action);
  std::string text;
  if (what == "man")
    text = cli::man_page(app, QV_VERSION);
  else if (what == "bash")
    text = cli::bash_completion(app);
  else {
    std::fprintf(stderr, "usage: quorvane_generate man|bash\n");
    return 2;
  }
  std::fputs(text.c_str(), stdout);
  return std::ferror(stdout) ? 1 : 0;
}
