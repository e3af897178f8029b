// The command's synopsis, made from the same option table as --help: one
// line per subcommand (its positionals, required options, then the optional
// ones in brackets), the options common to several subcommands (group
// "common") in one list, then the command's own options. `quorvane --help`
// ends with it and the README shows it (scripts/update-synopsis), so the
// three cannot drift apart.
#pragma once

#include <string>

namespace CLI {
class App;
class Option;
}

namespace cli {

// The group of the options that several subcommands share.
constexpr const char* kCommonGroup = "common";

// Lines of at most 100 columns, each ending in '\n'.
std::string synopsis(const CLI::App& app);

// The pieces the synopsis, the man page and the shell completion share.
// The option's value as --help shows it, without the validators' words ("N").
std::string value_name(const CLI::Option& option);
// "-o OUTPUT", "--surface NAME=... ...", "-y", "INPUT".
std::string usage_of(const CLI::Option& option);
// Every option --help lists for `app` (not the help flags themselves).
bool listed(const CLI::Option* option, const CLI::App& app);

}  // namespace cli
