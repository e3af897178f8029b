// The bash completion of quorvane, made from its option table: subcommands,
// each one's options, and for an option's value the files it takes (by
// extension where its value names one: FILE.toml, FILE.csv, an OUTPUT of a
// container the writer makes), the words of a choice (u8|s16|...), or
// nothing for a number. Loaded by bash-completion from its completions folder.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace cli {

std::string bash_completion(const CLI::App& app);

}  // namespace cli
