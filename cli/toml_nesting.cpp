#include "cli/toml_nesting.h"

#include <algorithm>

namespace cli {

TomlNesting toml_nesting(std::string_view text) {
  TomlNesting deepest;
  int line = 1;
  int brackets = 0;  // [ and { open
  int key_parts = 0;  // of the key being read
  bool in_key = true;  // at a key: the line's start, a table header, after { or , in an inline table
  // Open brackets that are inline tables, whose commas start keys again: a
  // bit per level, as deep as a real file goes; deeper ones only count.
  unsigned long long braces = 0;
  auto reach = [&](int depth) {
    if (depth > deepest.depth) deepest = {depth, line};
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      if (brackets == 0) in_key = true, key_parts = 0;
      continue;
    }
    if (c == '#') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      const bool multi = text.substr(i, 3) == std::string_view(c == '"' ? "\"\"\"" : "'''");
      const std::string_view close = multi ? text.substr(i, 3) : text.substr(i, 1);
      for (i += close.size(); i < text.size() && text.substr(i, close.size()) != close; ++i) {
        if (c == '"' && text[i] == '\\' && i + 1 < text.size()) ++i;  // an escape: the next one is never the end
        if (text[i] == '\n') ++line;
      }
      i += close.size() - 1;
      if (in_key) key_parts = std::max(key_parts, 1);
      continue;
    }
    if (in_key) {
      if (c == '.') {
        reach(brackets + ++key_parts);
      } else if (c == '=') {
        in_key = false, key_parts = 0;
      } else if (c == '[' && key_parts == 0) {
        reach(++brackets);  // a table header
        braces <<= 1;
      } else if (c == ']') {
        brackets = std::max(0, brackets - 1), key_parts = 0;
        braces >>= 1;
      } else if (c == '}') {  // an empty inline table
        brackets = std::max(0, brackets - 1), in_key = false;
        braces >>= 1;
      } else if (c != ' ' && c != '\t' && key_parts == 0) {
        reach(brackets + (key_parts = 1));
      }
      continue;
    }
    if (c == '[' || c == '{') {
      reach(++brackets);
      braces = braces << 1 | (c == '{');
      if (c == '{') in_key = true, key_parts = 0;
    } else if (c == ']' || c == '}') {
      brackets = std::max(0, brackets - 1);
      braces >>= 1;
    } else if (c == ',' && (braces & 1)) {
      in_key = true, key_parts = 0;
    }
  }
  return deepest;
}

}  // namespace cli
