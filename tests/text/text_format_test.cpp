/*
 * Checks wsprintfA's output and returned length, which leaves out the terminator, over flags,
 * widths, extreme integers and conversions it doesn't know. Widths are minimums: longer numbers
 * print in full.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "text/drawing_context.h"

using namespace text;

namespace {

struct Formatted {
  std::string text;
  int length;
};

template <class... Args>
Formatted format(const char* fmt, Args... args) {
  char buf[256];
  // No byte starts as zero, so the string ends correctly only if wsprintfA writes the terminator
  // itself. Output must fit in 256 bytes with it.
  std::memset(buf, 0x7E, sizeof buf);
  const int n = wsprintfA(buf, fmt, args...);
  return {std::string(buf), n};
}

TEST(Wsprintf, Conversions) {
  struct Case {
    Formatted got;
    const char* want;
  };
  const Case cases[] = {
      {format("%d", 0), "0"},
      {format("%d", -42), "-42"},
      {format("%d", INT_MIN), "-2147483648"},
      {format("%d", INT_MAX), "2147483647"},
      {format("%8d", 42), "      42"},
      {format("%8d", -42), "     -42"},
      {format("%8d", -2147483647 - 1), "-2147483648"},
      {format("%3d|%1d", 12345, 7), "12345|7"},
      {format("%-5d|", 3), "3    |"},
      {format("%05d", -3), "-0003"},
      {format("100%%"), "100%"},
      {format("Peak: %d. Speed: %d m/s", 1234, -56), "Peak: 1234. Speed: -56 m/s"},
      {format("%s=%c", "x", 'y'), "x=y"},
      {format("%q%"), "%q%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.text, c.want);
    EXPECT_EQ(c.got.length, static_cast<int>(std::string(c.want).size())) << c.want;
  }
}

TEST(Wsprintf, LongestCalibrationLine) {
  // Each INT_MIN takes 11 characters despite the width of 8, so the length is 6 + 3 * 11 + 2 = 41.
  const Formatted f = format("Ch%d: %8d %8d %8d", 10, INT_MIN, INT_MIN, INT_MIN);
  EXPECT_EQ(f.text, "Ch10: -2147483648 -2147483648 -2147483648");
  EXPECT_EQ(f.length, 41);
  EXPECT_EQ(format("Ch%d: %8d %8d %8d", 3, 5, -480, 512).text, "Ch3:        5     -480      512");
}

}  // namespace
