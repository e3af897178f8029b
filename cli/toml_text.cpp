/*
 * Turns any byte string into valid UTF-8 that stays on one TOML comment line. A decoder measures
 * the sequence at each position, a shared loop copies multi-byte sequences whole and replaces bad
 * bytes, and a callback spells each ASCII character.
 */
#include "cli/toml_text.h"

#include <cstdint>
#include <cstdio>

namespace cli {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at text[i], or 0: no overlong
// forms, no surrogates, nothing above U+10FFFF.
size_t sequence_length(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t b = byte(i);
  if (b < 0x80) return 1;
  size_t n;
  uint32_t cp, min;
  // min is the smallest code point that needs this length: C0 80 decodes to 0, below 0x80, so the
  // range check after the loop rejects it as overlong.
  if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F, min = 0x80;
  else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F, min = 0x800;
  else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07, min = 0x10000;
  else return 0;
  // Has to come before the loop, which would read past the end of a sequence cut short.
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

std::string hex_escape(char c, const char* form) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, form, static_cast<unsigned>(static_cast<uint8_t>(c)));
  return buffer;
}

// Valid UTF-8, each ASCII character through `ascii`.
template <typename Ascii>
std::string rewrite(std::string_view text, Ascii ascii) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = sequence_length(text, i);
    if (n == 0) {
      out += kReplacement;
      // Skips one byte only, so a good character after a broken lead byte survives: E2 41 gives
      // U+FFFD, then A.
      ++i;
    } else if (n == 1) {
      out += ascii(text[i]);
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace

std::string toml_comment_text(std::string_view text) {
  return rewrite(text, [](char c) -> std::string {
    if (c == '\n') return "\\n";
    if (c == '\r') return "\\r";
    if ((c >= 0 && c < 0x20 && c != '\t') || c == 0x7F) return hex_escape(c, "\\x%02X");
    return std::string(1, c);
  });
}

}  // namespace cli
