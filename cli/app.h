// The whole command line of `quorvane`: every subcommand with its options,
// and --version. main() parses with it; the tests read the same table.
#pragma once

#include <string>

#include "cli/commands.h"

namespace CLI {
class App;
}

namespace cli {

void add_all_commands(CLI::App& app, CommandAction& action);

// "quorvane 0.1.0", the FFmpeg libraries and the module's path, one a line.
std::string version_text();

}  // namespace cli
