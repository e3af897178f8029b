/*
 * Runs host::parse_call over tables of call text and compares exact results. For good calls the
 * name and the arguments, flattened to strings by describe(), must match; for bad ones the full
 * message of the AvisynthError must match, column included. A last test damages one valid call in
 * many small ways and asks only that each attempt ends in a parse or an AvisynthError.
 */
#include "host/call_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::parse_call;

// Each argument written as its type and value: "i:5", "s:text".
std::vector<std::string> describe(const std::vector<AVSValue>& args) {
  // Whatever is not an integer is read with AsString(), so this suits only the two kinds of
  // argument that the tables hold.
  std::vector<std::string> out;
  for (const AVSValue& a : args)
    out.push_back(a.IsInt() ? "i:" + std::to_string(a.AsInt()) : "s:" + std::string(a.AsString()));
  return out;
}

TEST(CallParser, GoodCalls) {
  struct Case {
    std::string text, name;
    std::vector<std::string> args;
  };
  // The raw literals carry the delimiter q because a call may itself contain a parenthesis
  // followed by a quote, as in "a b,c)", which would end a plain raw literal early.
  const std::vector<Case> cases = {
      {"F()", "F", {}},
      {"  F  (  )  ", "F", {}},
      {"QuorvaneCalibrate()", "QuorvaneCalibrate", {}},
      {"Doppler(96,100,10)", "Doppler", {"i:96", "i:100", "i:10"}},
      {"Doppler( 96 , -1 ,\t+10 )", "Doppler", {"i:96", "i:-1", "i:10"}},
      {"f_2(007, -0)", "f_2", {"i:7", "i:0"}},
      {"F(2147483647, -2147483648)", "F", {"i:2147483647", "i:-2147483648"}},
      {R"q(Quorvane(128, "elevator", 3))q", "Quorvane", {"i:128", "s:elevator", "i:3"}},
      {R"q(F("", "a b,c)"))q", "F", {"s:", "s:a b,c)"}},
      {R"q(F("say \"hi\"", "back\\slash"))q", "F", {"s:say \"hi\"", "s:back\\slash"}},
  };
  // The try block sits inside the loop, so a case that throws is reported and the remaining ones
  // still run.
  for (const Case& c : cases) {
    try {
      host::ParsedCall call = parse_call(c.text);
      EXPECT_EQ(call.name, c.name) << c.text;
      EXPECT_EQ(describe(call.args), c.args) << c.text;
    } catch (const AvisynthError& e) {
      ADD_FAILURE() << c.text << ": " << e.msg();
    }
  }
}

TEST(CallParser, MalformedCallsSayWhereAndWhat) {
  struct Case {
    std::string text, message;
  };
  // Columns count from 1, and end of text is one past the last character: "F(1" fails at column 4.
  // Skipped blanks count too, so in "F(1 2)" the fault is the 2 at column 5. An integer out of
  // range is reported where it starts, sign included, and an unterminated string at its opening
  // quote, but a malformed integer at the offending character: column 5 in "F(12a)".
  const std::vector<Case> cases = {
      {"", "call text: expected a function name at column 1 (end of text)"},
      {"(1)", "call text: expected a function name at column 1"},
      {"  9F()", "call text: expected a function name at column 3"},
      {"F", "call text: expected '(' at column 2 (end of text)"},
      {"F 1)", "call text: expected '(' at column 3"},
      {"F(1", "call text: expected ',' or ')' at column 4 (end of text)"},
      {"F(1 2)", "call text: expected ',' or ')' at column 5"},
      {"F(", "call text: expected an integer or a string at column 3 (end of text)"},
      {"F(,1)", "call text: expected an integer or a string at column 3"},
      {"F(1,)", "call text: expected an integer or a string at column 5"},
      {"F(1,,2)", "call text: expected an integer or a string at column 5"},
      {"F(x)", "call text: expected an integer or a string at column 3"},
      {R"q(F("abc)q", "call text: unterminated string starting at column 3"},
      {R"q(F("abc\")q", "call text: unterminated string starting at column 3"},
      {R"q(F("a\nb"))q", "call text: unknown escape in string (only \\\" and \\\\) at column 5"},
      {"F(-)", "call text: expected a digit at column 4"},
      {"F(- 5)", "call text: expected a digit at column 4"},
      {"F(12a)", "call text: malformed integer at column 5"},
      {"F(1.5)", "call text: expected ',' or ')' at column 4"},
      {"F(2147483648)", "call text: integer out of range at column 3"},
      {"F(1, -2147483649)", "call text: integer out of range at column 6"},
      {"F(99999999999999999999999)", "call text: integer out of range at column 3"},
      {"F(1) x", "call text: unexpected text after ')' at column 6"},
      {"F(1))", "call text: unexpected text after ')' at column 5"},
  };
  for (const Case& c : cases) {
    try {
      parse_call(c.text);
      // Reached only when the bad text was accepted; a failure recorded here does not throw, so
      // the handler below is not entered.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const AvisynthError& e) {
      EXPECT_EQ(std::string(e.msg()), c.message) << c.text;
    }
  }
}

// Every prefix of a valid call, and every single-byte change of one, parses or throws AvisynthError.
TEST(CallParser, NeverCrashesOnMangledText) {
  const std::string good = R"q(Quorvane(128, "el\"ev\\ator", -3, +4))q";
  // The bytes are the syntax characters, a blank, a digit, a letter, a control byte and 0xFF,
  // which is negative where char is signed.
  const std::string bytes = "(),\"\\-+ 0a\x01\xff";
  int parsed = 0, rejected = 0;
  // Only AvisynthError is caught, so an exception of another type leaves the lambda and fails the
  // test.
  auto attempt = [&](const std::string& text) {
    try {
      parse_call(text);
      ++parsed;
    } catch (const AvisynthError&) {
      ++rejected;
    }
  };
  // The bound is inclusive: the empty text and the complete call are tried as well.
  for (size_t n = 0; n <= good.size(); ++n) attempt(good.substr(0, n));
  for (size_t i = 0; i < good.size(); ++i) {
    for (char b : bytes) {
      std::string t = good;
      t[i] = b;
      attempt(t);
    }
  }
  // Both outcomes must occur, otherwise a parser that accepts or refuses everything would pass.
  EXPECT_GT(parsed, 0);
  EXPECT_GT(rejected, 0);
}

}  // namespace
