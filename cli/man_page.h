// quorvane(1), made from the same option table as --help and the synopsis,
// so that the three cannot drift apart: every subcommand with its options,
// the options several share once, the exit status and where the module is.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace cli {

// The page in roff (man(7)); `version` goes in its header.
std::string man_page(const CLI::App& app, const std::string& version);

}  // namespace cli
