/*
 * Reads one call such as F(-3, "a") from left to right with a single cursor, pos_, which the
 * reading methods move forward. The outer method fixes the order of name, bracket, arguments and
 * end of text, and the next character alone decides which kind of argument is read. The first
 * fault throws with its column, so the caller gets a whole call or an exception.
 */
#include "host/call_parser.h"

#include <cctype>
#include <cstdint>
#include <string_view>

namespace host {
namespace {

// Holds only a view, so the text must outlive the parser; pos_ is not rewound, so one object
// parses once.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  ParsedCall parse() {
    ParsedCall call;
    skip_spaces();
    call.name = name();
    skip_spaces();
    expect('(', "'('");
    skip_spaces();
    // Only "()" gives an empty list: after a comma the loop demands an argument, so "F(1,)" fails.
    if (!at(')')) {
      for (;;) {
        call.args.push_back(argument());
        skip_spaces();
        if (at(')')) break;
        expect(',', "',' or ')'");
        skip_spaces();
      }
    }
    ++pos_;  // ')'
    skip_spaces();
    if (pos_ != text_.size()) fail("unexpected text after ')'");
    return call;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { fail_at(what, pos_); }
  [[noreturn]] void fail_at(const std::string& what, size_t pos) const {
    std::string where = pos < text_.size() ? "at column " + std::to_string(pos + 1)
                                           : "at column " + std::to_string(pos + 1) + " (end of text)";
    throw AvisynthError("call text: " + what + " " + where);
  }

  bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  // The cast matters: isdigit on a negative char is undefined.
  bool at_digit() const { return pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])); }
  bool at_word_char() const {
    return pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_');
  }

  void skip_spaces() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  void expect(char c, const char* what) {
    if (!at(c)) fail(std::string("expected ") + what);
    ++pos_;
  }

  std::string name() {
    if (!(at_word_char() && !at_digit())) fail("expected a function name");
    size_t start = pos_;
    while (at_word_char()) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  AVSValue argument() {
    if (at('"')) return quoted();
    if (at('-') || at('+') || at_digit()) return integer();
    fail("expected an integer or a string");
  }

  AVSValue integer() {
    size_t start = pos_;
    bool negative = at('-');
    if (at('-') || at('+')) ++pos_;
    // The sign must touch its digit, so "- 5" is refused.
    if (!at_digit()) fail("expected a digit");
    // Accumulate in 64 bits and stop as soon as the value leaves the 32-bit range.
    const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : int64_t{INT32_MAX};
    int64_t value = 0;
    while (at_digit()) {
      value = value * 10 + (text_[pos_] - '0');
      // "2147483648" exceeds the limit and fails, while "-2147483648" just meets its own, one
      // larger. Checking per digit keeps long input from overflowing value.
      if (value > limit) fail_at("integer out of range", start);
      ++pos_;
    }
    // Refuses "12ab" here.
    if (at_word_char()) fail("malformed integer");
    return static_cast<int>(negative ? -value : value);
  }

  AVSValue quoted() {
    size_t start = pos_++;
    std::string s;
    for (;;) {
      if (pos_ >= text_.size()) fail_at("unterminated string starting", start);
      char c = text_[pos_++];
      if (c == '"') return s;
      if (c == '\\') {
        if (at('"') || at('\\')) {
          s += text_[pos_++];
          continue;
        }
        // pos_ has already passed the backslash, so the column reported is the backslash's.
        fail_at("unknown escape in string (only \\\" and \\\\)", pos_ - 1);
      }
      s += c;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

ParsedCall parse_call(const std::string& text) { return Parser(text).parse(); }

}  // namespace host
