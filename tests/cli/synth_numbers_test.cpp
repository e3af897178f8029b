// synth's number options refuse what is not a finite number: a NaN passes
// every range check and would synthesise silence.
#include <gtest/gtest.h>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

TEST(SynthNumbers, NotANumberIsAUsageError) {
  struct Case {
    std::string option, value, extra;
  };
  // 1e999 is spelled like a number but overflows a double to infinity. The values -nan and -inf
  // start with a dash and must still be read as the option's value.
  const std::vector<Case> cases = {
      {"--tone", "nan", ""},     {"--tone", "-nan", ""},          {"--tone", "inf", ""},
      {"--level", "nan", ""},    {"--level", "NaN", ""},          {"--offset", "nan", ""},
      {"--offset", "-inf", ""},  {"--fly-by", "nan", "--tone 1000"}, {"--seconds", "nan", ""},
      {"--tone", "1e999", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // A valid --seconds is added except where --seconds itself is under test, so the bad value is
    // the only one given for it.
    const std::string args = "synth --quiet --size 32x24 -o " + quote(dir.file("x.mkv")) + " " + c.option + " " +
                             c.value + " " + c.extra + (c.option == "--seconds" ? "" : " --seconds 0.2");
    clitest::Outcome r = clitest::quorvane(args, dir);
    EXPECT_EQ(r.exit_code, 2) << args << "\n" << r.err;
    // The message repeats the value as typed, so NaN keeps its capitals.
    EXPECT_EQ(r.err, "quorvane: " + c.option + ": '" + c.value + "' is not a finite number; see quorvane --help\n")
        << args;
    // The refusal has to come before any output file is created.
    EXPECT_TRUE(dir.entries().empty()) << args;
  }
}

}  // namespace
