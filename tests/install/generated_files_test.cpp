// quorvane(1) and the bash completion come from the option table: every
// option that `quorvane SUBCOMMAND --help` lists is in both, under its
// subcommand, and the completion offers files by extension where an option
// takes a file.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

const std::string kManPage = QV_BUILD_DIR "/share/man/man1/quorvane.1";
const std::string kCompletion = QV_BUILD_DIR "/share/bash-completion/completions/quorvane";

// A file that cannot be opened comes back as an empty string, so the tests assert that the text is
// not empty before they search it.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The exit status is ignored. A command that fails shows up later, as a list with too few
// subcommands or as options that are not found.
std::string help(const std::string& args) {
  std::string out;
  fixture::run(std::string(QV_COMMAND_PATH) + " " + args + " --help", &out);
  return out;
}

// The subcommands in the top --help's list, and each option name ("-o",
// "--output") that a --help lists at the start of a line.
std::vector<std::string> subcommands() {
  std::vector<std::string> names;
  std::istringstream in(help(""));
  bool on = false;
  for (std::string line; std::getline(in, line);) {
    // The order of the branches matters. The heading switches collecting on without being
    // collected itself, and an empty line ends the list only once it has begun. From "  gauges
    // text" the name starts at 2 and the next space is at 8, so substr takes 6 characters,
    // "gauges". Without the heading the result is empty.
    if (line == "Subcommands:") on = true;
    else if (on && line.empty()) break;
    else if (on) names.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  return names;
}

std::set<std::string> listed_options(const std::string& text) {
  std::set<std::string> names;
  // Exactly two spaces and then a hyphen mark an option line, so more deeply indented text does
  // not count. The match stops at the first space, so names of one option have to be joined by a
  // comma alone: "  -o,--output FILE" gives "-o,--output", which the inner loop splits into "-o"
  // and "--output".
  static const std::regex head("^  (-[^ ]+)");
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, head)) continue;
    std::stringstream names_part(m[1].str());
    for (std::string name; std::getline(names_part, name, ',');) names.insert(name);
  }
  return names;
}

// The man page as text, the roff escapes of hyphens undone.
std::string man_text() {
  std::string page = slurp(kManPage);
  // Each pass searches from the start again and makes the page one character shorter, so the loop
  // ends.
  for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
  return page;
}

TEST(GeneratedFiles, ManPageAndCompletionListEveryOptionHelpLists) {
  const std::string page = man_text(), completion = slurp(kCompletion);
  ASSERT_FALSE(page.empty()) << kManPage;
  ASSERT_FALSE(completion.empty()) << kCompletion;
  const std::vector<std::string> subs = subcommands();
  ASSERT_GE(subs.size(), 8u);
  // This heading closes the last subcommand's section, and the text from here to the end of the
  // page counts for every subcommand.
  const size_t common = page.find(".SH COMMON OPTIONS");
  ASSERT_NE(common, std::string::npos);
  for (const std::string& sub : subs) {
    SCOPED_TRACE(sub);
    const size_t section = page.find(".SS " + sub + "\n");
    ASSERT_NE(section, std::string::npos) << "no section for " << sub;
    // The search starts 4 characters on, past this section's own ".SS ". For the last subcommand
    // find gives npos, the largest size_t, so std::min falls back to the common heading.
    const size_t section_end = std::min(page.find(".SS ", section + 4), common);
    const std::string own = page.substr(section, section_end - section), shared = page.substr(common);
    // The completion's option list for the subcommand.
    const size_t branch = completion.find("\n        " + sub + ")\n");
    ASSERT_NE(branch, std::string::npos) << "no completion for " << sub;
    // Searching onward from the case label finds the first list after it, which is the one for
    // this subcommand.
    const size_t list = completion.find("options='", branch);
    // 9 is the length of "options='", so the text runs from there to the closing quote. The added
    // spaces let the first and last option match as whole words too.
    const std::string options = " " + completion.substr(list + 9, completion.find('\'', list + 9) - list - 9) + " ";
    for (const std::string& option : listed_options(help(sub))) {
      // With a space on both sides, "--text" would not count as found inside "--text-size".
      const std::string word = " " + option + " ";
      const bool in_page = own.find(option) != std::string::npos || shared.find(option) != std::string::npos;
      EXPECT_TRUE(in_page) << option << " is not in quorvane(1)";
      EXPECT_NE(options.find(word), std::string::npos) << option << " is not completed";
    }
  }
  for (const std::string& option : listed_options(help("")))
    EXPECT_NE(page.find(option), std::string::npos) << option << " is not in quorvane(1)";
}

// What bash offers after each line, through bash-completion as it loads the file.
TEST(GeneratedFiles, CompletionOffersSubcommandsOptionsAndFilesByExtension) {
  const std::string loader = "/usr/share/bash-completion/bash_completion";
  if (!fixture::exists(loader)) GTEST_SKIP() << "no bash-completion: scripts/setup installs Debian's bash-completion";
  TempDir dir;
  // One file for each extension the cases ask for, plus d.txt, which no case expects. The folder
  // made next is expected wherever a file is completed, since a path may lead through it.
  for (const char* name : {"a.mkv", "b.toml", "c.csv", "d.txt"}) fixture::run("touch " + quote(dir.file(name)));
  fixture::run("mkdir " + quote(dir.file("sub")));
  const std::string script = dir.file("complete.sh");
  // The temporary stream is closed at the end of this statement, so the script is on disk before
  // bash reads it. The script sets the variables bash would set. For "quorvane gauges a.mkv
  // --config " it reads four words and adds an empty fifth for the trailing space, which makes
  // COMP_CWORD 4 and the previous word "--config". The replies come out sorted, with a space after
  // each.
  std::ofstream(script) << "source " << loader << "\nsource " << kCompletion << R"(
complete_line() {
  COMP_LINE="$1"; COMP_POINT=${#COMP_LINE}
  read -ra COMP_WORDS <<< "$COMP_LINE"
  [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
  COMPREPLY=()
  _quorvane quorvane "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
  ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
complete_line "$1"
)";
  // A trailing space in a key means that a new word has begun. "demo -o" expects just the folder,
  // as no file here has a fitting extension, and "--text-size" expects nothing at all.
  const std::map<std::string, std::string> want = {
      {"quorvane ga", "gauges "},
      {"quorvane gauges --con", "--config "},
      {"quorvane gauges a.mkv --config ", "b.toml sub "},
      {"quorvane telemetry a.mkv -o ", "c.csv sub "},
      {"quorvane gauges a.mkv -o ", "a.mkv sub "},
      {"quorvane synth -o x.mkv --sample-format ", "flt s16 s32 u8 "},
      {"quorvane demo -o ", "sub "},
      {"quorvane gauges a.mkv --text-size ", ""},
  };
  for (const auto& [line, offered] : want) {
    std::string out;
    // Names are offered relative to the current folder, hence the cd. The status is not checked,
    // because the script ends with a non-zero one when there are no replies.
    fixture::run("cd " + quote(dir.path()) + " && bash " + quote(script) + " " + quote(line), &out);
    EXPECT_EQ(out, offered) << "'" << line << "'";
  }
}

}  // namespace
