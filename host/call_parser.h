// The call expressions the command accepts: NAME(ARG, ...), where each ARG is an integer with an optional
// sign or a double-quoted string (\" and \\ escape a quote and a backslash). Spaces may stand between any
// two tokens; the list may be empty.
#pragma once

#include <string>
#include <vector>

#include "filter/host_interface.h"

namespace host {

struct ParsedCall {
  std::string name;
  std::vector<AVSValue> args;  // integers and strings, in call order
};

// Throws AvisynthError naming the 1-based column and what was expected there, for instance
// "call text: expected ')' at column 17". Integers outside the 32-bit signed range are an error.
ParsedCall parse_call(const std::string& text);

}  // namespace host
