#include "cli/bash_completion.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>

#include "cli/synopsis.h"
#include "media/container_table.h"

namespace cli {

namespace {

// "mp4|mov|...|png": what an OUTPUT may end in.
std::string output_extensions() {
  std::string list;
  for (const media::ContainerRow& row : media::container_table()) {
    const std::string extensions = row.extensions;
    for (size_t at = 0; (at = extensions.find('.', at)) != std::string::npos; ++at) {
      const size_t end = extensions.find(',', at);
      list += (list.empty() ? "" : "|") + extensions.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    }
  }
  return list + "|png";
}

bool is_choice(const std::string& value) {
  return value.find('|') != std::string::npos &&
         std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::islower(c) || std::isdigit(c) || c == '|'; });
}

// What completes the value of `option`: a bash command that fills COMPREPLY.
std::string value_completion(const CLI::Option& option) {
  const std::string value = value_name(option);
  if (value == "OUTPUT") return "_filedir '@(" + output_extensions() + ")'";
  if (value == "PATH") return "_filedir so";
  if (value == "DIR") return "_filedir -d";
  if (value.rfind("FILE.", 0) == 0) return "_filedir " + value.substr(5);
  if (is_choice(value)) {
    std::string words = value;
    std::replace(words.begin(), words.end(), '|', ' ');
    return "COMPREPLY=($(compgen -W '" + words + "' -- \"$cur\"))";
  }
  return "";  // a number, a time, a size: nothing to offer
}

std::string names_of(const CLI::Option& option) {
  std::string names;
  for (const std::string& s : option.get_snames()) names += (names.empty() ? "-" : " -") + s;
  for (const std::string& l : option.get_lnames()) names += (names.empty() ? "--" : " --") + l;
  return names;
}

}  // namespace

std::string bash_completion(const CLI::App& app) {
  const std::string name = app.get_name();
  std::string subcommands, cases;
  for (const CLI::App* sub : app.get_subcommands({})) {
    subcommands += (subcommands.empty() ? "" : " ") + sub->get_name();
    std::string options = "-h --help", values;
    for (const CLI::Option* option : sub->get_options()) {
      if (!listed(option, *sub) || option->get_positional()) continue;
      const std::string names = names_of(*option);
      options += " " + names;
      if (option->get_expected_max() == 0) continue;  // a flag
      std::string pattern = names;
      std::replace(pattern.begin(), pattern.end(), ' ', '|');
      const std::string complete = value_completion(*option);
      values += "                " + pattern + ") " + (complete.empty() ? "" : complete + "; ") + "return ;;\n";
    }
    cases += "        " + sub->get_name() + ")\n";
    if (!values.empty()) cases += "            case $prev in\n" + values + "            esac\n";
    cases += "            options='" + options + "'\n            ;;\n";
  }
  std::string own = "--help -h";
  for (const CLI::Option* option : app.get_options())
    if (listed(option, app)) own += " " + names_of(*option);
  return "# bash completion for " + name + ", made from its option table; do not edit\n"
         "_" + name + "() {\n"
         "    local cur prev words cword\n"
         "    _init_completion || return\n"
         "    if ((cword == 1)); then\n"
         "        COMPREPLY=($(compgen -W '" + subcommands + " " + own + "' -- \"$cur\"))\n"
         "        return\n"
         "    fi\n"
         "    local options\n"
         "    case ${words[1]} in\n" + cases +
         "        *) return ;;\n"
         "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
         "    else\n"
         "        _filedir\n"
         "    fi\n"
         "}\n"
         "complete -F _" + name + " " + name + "\n";
}

}  // namespace cli
