// Text from outside (a file name) made safe to write into a TOML file, so
// that the file always reads back and holds no lines of the text's own.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// For a comment: valid UTF-8 (each byte that is not part of a valid
// sequence as U+FFFD, the replacement character), and the control characters
// a comment may not hold (a newline among them) shown as \n, \r or \xHH.
std::string toml_comment_text(std::string_view text);

}  // namespace cli
