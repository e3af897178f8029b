// How deeply a TOML text nests, found by a scan that does no recursion, so
// that a hostile file can be refused before a recursive parser meets it.
#pragma once

#include <string_view>

namespace cli {

struct TomlNesting {
  int depth = 0;  // the deepest level: brackets and braces open plus the parts of a key
  int line = 1;   // where it is first reached, from 1
};

// Levels count as a parser recurses: each open [ or { (an array, an inline
// table, a table header), and each part of a dotted key (a.b.c is three).
// Strings and comments are skipped; the text need not be valid TOML.
TomlNesting toml_nesting(std::string_view text);

}  // namespace cli
