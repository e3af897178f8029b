// The README's synopsis is the one `quorvane --help` makes from the option
// table, and that synopsis names every option the subcommands take.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <sstream>

#include "cli/app.h"
#include "cli/synopsis.h"
#include "tests/media/ffmpeg_fixture.h"

namespace {

// The opening fence is part of the marker, so the position just after a match is the first
// character of the synopsis. README.md must contain this text byte for byte.
const std::string kMarker = "<!-- synopsis: made by scripts/update-synopsis from quorvane --help -->\n```\n";

std::string readme_synopsis() {
  std::ifstream in(QV_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  const size_t at = readme.find(kMarker);
  // Without this return, npos plus the marker's length would wrap round to a small offset and
  // yield unrelated text.
  if (at == std::string::npos) return "";
  const size_t from = at + kMarker.size();
  // The closing fence is searched from the block's start, and the newline before it stays in the
  // result. With no closing fence, substr runs to the end of the file.
  return readme.substr(from, readme.find("```\n", from) - from);
}

std::string command_synopsis() {
  CLI::App app;
  cli::CommandAction action;
  cli::add_all_commands(app, action);
  return cli::synopsis(app);
}

TEST(Synopsis, ReadmeShowsTheOneHelpMakes) {
  const std::string made = command_synopsis();
  EXPECT_EQ(readme_synopsis(), made) << "README.md's synopsis differs from the option table's; run "
                                        "scripts/update-synopsis";
  // The built program is run as well, which ties its real output to the text made in this process.
  // The synopsis must follow its heading directly; other help text may surround it.
  std::string help;
  fixture::run(std::string(QV_COMMAND_PATH) + " --help", &help);
  EXPECT_NE(help.find("\nSynopsis:\n" + made), std::string::npos) << help;
}

TEST(Synopsis, NamesEveryOptionOfEverySubcommand) {
  CLI::App app;
  cli::CommandAction action;
  cli::add_all_commands(app, action);
  const std::string made = cli::synopsis(app);
  // The empty filter makes CLI11 return every registered subcommand. Without an argument it
  // returns only parsed ones, and as nothing is parsed here the loop would check nothing.
  for (const CLI::App* sub : app.get_subcommands({})) {
    for (const CLI::Option* option : sub->get_options()) {
      if (option == sub->get_help_ptr()) continue;
      // Positionals are looked up by their plain name, options by their first short name if they
      // have one, otherwise by their first long name.
      const std::string name = option->get_positional() ? option->get_name()
                               : option->get_snames().empty() ? "--" + option->get_lnames().front()
                                                              : "-" + option->get_snames().front();
      EXPECT_NE(made.find(name), std::string::npos) << sub->get_name() << " " << name;
    }
  }
  // The worked examples' synth options among them.
  for (const char* name : {"--fly-by M/S", "--widths W1,W2,...", "--level L", "--offset O", "[--invert]",
                           "--widths-csv FILE.csv", "--tone HZ", "--pulse-channels N"})
    EXPECT_NE(readme_synopsis().find(name), std::string::npos) << name;
}

}  // namespace
