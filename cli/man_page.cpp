/*
 * Builds the page as one string, section by section in reading order. Descriptions and option
 * names pass through roff(), which escapes them and ends them with a newline, so that the next
 * request starts a line of its own. option_entry() lays out one option; man_page() walks the
 * subcommands, printing their own options in place and holding the shared ones back until the walk
 * is over.
 */
#include "cli/man_page.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <set>
#include <sstream>

#include "cli/synopsis.h"

namespace cli {

namespace {

// Text as roff shows it: backslashes and hyphens escaped, no line that
// starts with a control character.
std::string roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // Works on the escaped text line by line, since a leading '.' or "'" would be read as a request;
  // the zero-width "\&" in front prevents that. Non-empty text comes out ending in a newline even
  // if it had none, and empty text stays empty.
  std::string lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    lines += (!line.empty() && (line[0] == '.' || line[0] == '\'') ? "\\&" : "") + line + "\n";
  return lines;
}

// ".TP" then "-o, --output OUTPUT" in bold with the value in italics, then the help.
std::string option_entry(const CLI::Option& option) {
  // Short names come first, so "o" and "output" give "-o, --output"; a positional replaces the
  // list with its bare name.
  std::string names;
  for (const std::string& s : option.get_snames()) names += (names.empty() ? "-" : ", -") + s;
  for (const std::string& l : option.get_lnames()) names += (names.empty() ? "--" : ", --") + l;
  if (option.get_positional()) names = option.get_name();
  // The newline that roff() adds is cut off, because .TP takes the one line after it as the tag
  // and the closing \fR must stay on it.
  std::string entry = ".TP\n\\fB" + roff(names).substr(0, roff(names).size() - 1) + "\\fR";
  const std::string value = value_name(option);
  // A flag has an expected maximum of 0 and so shows no value; a positional is already shown by
  // its name.
  if (!option.get_positional() && option.get_expected_max() != 0 && !value.empty())
    entry += " \\fI" + roff(value).substr(0, roff(value).size() - 1) + "\\fR";
  entry += "\n" + roff(option.get_description());
  return entry;
}

}  // namespace

std::string man_page(const CLI::App& app, const std::string& version) {
  const std::string name = app.get_name();
  std::string page = ".TH QUORVANE 1 \"\" \"" + name + " " + version + "\" \"User Commands\"\n";
  // "draws ... over the video", as NAME lines are written.
  std::string summary = app.get_description();
  // The cast matters: tolower() is undefined for a negative char, which a byte outside ASCII can
  // be.
  if (!summary.empty()) summary[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(summary[0])));
  if (!summary.empty() && summary.back() == '.') summary.pop_back();
  page += ".SH NAME\n" + name + " \\- " + roff(summary);
  // .nf keeps the synopsis's own line breaks until .fi.
  page += ".SH SYNOPSIS\n.nf\n" + roff(synopsis(app)) + ".fi\n";
  page += ".SH DESCRIPTION\n" + roff(
      "Quorvane decodes the servo pulse train of an RC transmitter recorded into a flight video's audio, "
      "and draws it over the video: one gauge per control surface, each channel's pulse offsets, or the "
      "speed a tone's Doppler shift implies. The output keeps the input's audio, colour and metadata. "
      "Each subcommand below takes the options listed with it and those under COMMON OPTIONS that its "
      "--help lists.");
  page += ".SH COMMANDS\n";
  std::set<std::string> common_seen;
  std::string common;
  for (const CLI::App* sub : app.get_subcommands({})) {
    page += ".SS " + sub->get_name() + "\n" + roff(sub->get_description());
    for (const CLI::Option* option : sub->get_options()) {
      if (!listed(option, *sub)) continue;
      if (option->get_group() == kCommonGroup) {
        // insert() tells whether the name is new, so an option that three subcommands share gets
        // one entry, in the words of the first that lists it.
        if (common_seen.insert(option->get_name()).second) common += option_entry(*option);
        continue;
      }
      page += option_entry(*option);
    }
  }
  page += ".SH COMMON OPTIONS\n.TP\n\\fB\\-h, \\-\\-help\\fR\nprint the help of the command or of a subcommand and exit\n";
  page += common;
  for (const CLI::Option* option : app.get_options())
    if (listed(option, app)) page += option_entry(*option);
  page += ".SH EXIT STATUS\n.TP\n0\ndone\n.TP\n1\nfailed: a file, the media or the work (the message says what)\n"
          ".TP\n2\nbad usage: the command line itself is wrong\n.TP\n130\ninterrupted by SIGINT; nothing was "
          "written\n.TP\n143\ninterrupted by SIGTERM; nothing was written\n";
  page += ".SH FILES\n.TP\n\\fIQuorvane.so\\fR\n" +
          roff("the plugin module, found beside the command or in ../lib/quorvane/ from it "
               "(--plugin names another; quorvane --version says which)");
  page += ".SH SEE ALSO\n\\fBffmpeg\\fR(1), \\fBffprobe\\fR(1)\n";
  return page;
}

}  // namespace cli
