/*
 * Renders the command's option table as plain text, wrapped at kWidth columns. synopsis walks the
 * subcommands, skips the options that listed rejects, turns the others into words with usage_of,
 * and sorts these into groups for wrap to lay out. Words of the common group are gathered during
 * the whole walk, so their list can be written only after the last subcommand.
 */
#include "cli/synopsis.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <vector>

namespace cli {

namespace {

constexpr size_t kWidth = 100;

}  // namespace

// CLI11 appends each validator's description to the type name after a colon. This rebuilds that
// tail and cuts it off where it matches, so S:FINITE becomes S.
std::string value_name(const CLI::Option& option) {
  std::string type = option.get_type_name();
  std::string checks;
  // The loop needs no bound: get_validator throws OptionNotFound past the last validator, and that
  // ends it.
  for (int i = 0;; ++i) {
    try {
      const std::string d = const_cast<CLI::Option&>(option).get_validator(i)->get_description();
      if (!d.empty()) checks += ":" + d;
    } catch (const CLI::OptionNotFound&) {
      break;
    }
  }
  if (!checks.empty() && type.size() >= checks.size() &&
      type.compare(type.size() - checks.size(), checks.size(), checks) == 0)
    type.resize(type.size() - checks.size());
  return type;
}

std::string usage_of(const CLI::Option& option) {
  if (option.get_positional()) return option.get_name();
  const std::string name =
      option.get_snames().empty() ? "--" + option.get_lnames().front() : "-" + option.get_snames().front();
  if (option.get_expected_min() == 0 && option.get_expected_max() == 0) return name;  // a flag
  std::string text = name + " " + value_name(option);
  if (option.get_items_expected_max() > 1 || option.get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll)
    text += " ...";
  return text;
}

bool listed(const CLI::Option* option, const CLI::App& app) {
  // An empty group is how CLI11 hides an option from the help.
  return option != app.get_help_ptr() && option != app.get_help_all_ptr() && !option->get_group().empty();
}

namespace {

// `head` (which ends in a space), then the words, a space apart (after a
// comma with `commas`), wrapped onto lines indented by `indent` columns.
void wrap(std::string& out, const std::string& head, const std::vector<std::string>& words, size_t indent,
          bool commas) {
  std::string line = head;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string word = words[i] + (commas && i + 1 < words.size() ? "," : "");
    // The first word follows the head without a width check, so the two are not parted; a word is
    // never split.
    if (i == 0) {
      line += word;
    } else if (line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line = std::string(indent, ' ') + word;
    } else {
      line += " " + word;
    }
  }
  out += line + "\n";
}

}  // namespace

std::string synopsis(const CLI::App& app) {
  std::string out;
  const std::string name = app.get_name();
  std::vector<std::string> common_words;
  // Compares the finished text, so an option shared by several subcommands appears once, at the
  // place it was first met.
  auto add_common = [&](const std::string& word) {
    for (const std::string& w : common_words)
      if (w == word) return;
    common_words.push_back(word);
  };
  // The empty filter makes CLI11 return every subcommand defined; without an argument it would
  // return those parsed.
  for (const CLI::App* sub : app.get_subcommands({})) {
    std::vector<std::string> positional, required, optional;
    for (const CLI::Option* option : sub->get_options()) {
      if (!listed(option, *sub)) continue;
      const std::string word = usage_of(*option);
      if (option->get_group() == kCommonGroup)
        add_common(word);
      else if (option->get_positional())
        positional.push_back(word);
      else if (option->get_required())
        required.push_back(word);
      else
        optional.push_back("[" + word + "]");
    }
    std::vector<std::string> words = positional;
    words.insert(words.end(), required.begin(), required.end());
    words.insert(words.end(), optional.begin(), optional.end());
    std::string head = name + " " + sub->get_name();
    // Pads the head to the column where the words start. With an 8-letter command name that is 20
    // characters, so subcommand names of up to ten letters line up, and a longer one still gets
    // its space.
    head.resize(std::max(head.size() + 1, name.size() + 12), ' ');
    wrap(out, head, words, head.size(), false);
  }
  if (!common_words.empty()) wrap(out, "common: ", common_words, 8, true);
  std::vector<std::string> own;
  for (const CLI::Option* option : app.get_options())
    if (listed(option, app)) own.push_back(usage_of(*option));
  for (const std::string& word : own) out += name + " " + word + "\n";
  return out;
}

}  // namespace cli
