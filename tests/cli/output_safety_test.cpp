// Every file the command writes goes through the same safe way into place:
// names beside the output are never touched, links are never followed, and
// an existing name (a dangling link too) is refused before any work.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

using fixture::read_file;
using fixture::write_file;

bool is_link(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string fill(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [key, value] : values)
    for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
  return text;
}

constexpr const char* kSynth = "synth --quiet --seconds 0.2 --size 32x24 --fps 10 --video-codec ffv1 ";

// OUT.part beside the output: the input itself, a link to someone's file, or
// a leftover. Each stays exactly as it was, and the output is written.
TEST(OutputSafety, NamesBesideTheOutputAreNeverTouched) {
  struct Command {
    std::string args;  // {in}, {out} replaced; {out} is the file whose OUT.part is planted
    bool input_may_be_part;  // the command reads an input that can be named OUT.part
  };
  const std::vector<Command> commands = {
      {"telemetry --quiet {in} -o {out}", true},
      {"calibrate --quiet --video-codec ffv1 {in} -o {out}", true},
      {std::string(kSynth) + "-o {dir}/flight.mkv --widths-csv {out}", false},
      {std::string(kSynth) + "-o {out}", false},
  };
  for (const Command& c : commands) {
    for (const char* planted : {"input", "link", "leftover"}) {
      if (std::string(planted) == "input" && !c.input_may_be_part) continue;
      TempDir dir;
      const bool csv = c.args.find("telemetry") == 0 || c.args.find("--widths-csv") != std::string::npos;
      const std::string out = dir.file(csv ? "out.csv" : "out.mkv");
      const std::string part = out + ".part";
      std::string in = dir.file("in.mkv");
      write_file(dir.file("victim.txt"), "keep me\n");
      if (std::string(planted) == "input") {
        clitest::make_pulse_clip(in, 6);
        ASSERT_EQ(rename(in.c_str(), part.c_str()), 0);
        in = part;
      } else {
        clitest::make_pulse_clip(in, 6);
        if (std::string(planted) == "link")
          ASSERT_EQ(symlink(dir.file("victim.txt").c_str(), part.c_str()), 0);
        else
          write_file(part, "someone else's\n");
      }
      const std::string before = read_file(part);
      const std::string args = fill(c.args, {{"{in}", quote(in)}, {"{out}", quote(out)}, {"{dir}", dir.path()}});
      clitest::Outcome r = clitest::quorvane(args, dir);
      const std::string what = args + " with OUT.part the " + planted;
      EXPECT_EQ(r.exit_code, 0) << what << "\n" << r.err;
      EXPECT_TRUE(fixture::exists(out)) << what;
      EXPECT_EQ(read_file(part), before) << what;
      EXPECT_EQ(read_file(dir.file("victim.txt")), "keep me\n") << what;
      EXPECT_EQ(is_link(part), std::string(planted) == "link") << what;
      for (const std::string& name : dir.entries())
        EXPECT_EQ(name.find(".part-"), std::string::npos) << what << ": left " << name;
    }
  }
}

// A dangling link as the output: refused at once without -y (nothing
// written, the link as it was); with -y the link itself is replaced and its
// target is not created.
TEST(OutputSafety, ADanglingLinkIsAnExistingName) {
  const std::vector<std::string> commands = {
      "calibrate --quiet --video-codec ffv1 {in} -o {out}.mkv",
      "telemetry --quiet {in} -o {out}.csv",
      "calibrate --quiet {in} -o {out}_%02d.png",
      std::string(kSynth) + "-o {out}.mkv",
      std::string(kSynth) + "-o {dir}/flight.mkv --widths-csv {out}.csv",
  };
  for (const std::string& command : commands) {
    TempDir dir;
    const std::string in = dir.file("in.mkv");
    clitest::make_pulse_clip(in, 3);
    const std::string out = dir.file("out");
    const std::string ext = command.find("{out}.csv") != std::string::npos ? ".csv"
                            : command.find("_%02d") != std::string::npos   ? "_01.png"
                                                                           : ".mkv";
    const std::string link = out + ext;
    const std::string target = dir.file("nowhere/target");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const std::string args = fill(command, {{"{in}", quote(in)}, {"{out}", out}, {"{dir}", dir.path()}});
    const std::vector<std::string> before = dir.entries();

    clitest::Outcome r = clitest::quorvane(args, dir);
    EXPECT_EQ(r.exit_code, 1) << args << "\n" << r.err;
    EXPECT_EQ(r.err, "quorvane: '" + link + "' exists; use -y to overwrite it\n") << args;
    EXPECT_EQ(dir.entries(), before) << args;
    EXPECT_TRUE(is_link(link)) << args;

    r = clitest::quorvane(args + " -y", dir);
    EXPECT_EQ(r.exit_code, 0) << args << " -y\n" << r.err;
    EXPECT_FALSE(is_link(link)) << args << " -y";
    EXPECT_TRUE(fixture::exists(link)) << args << " -y";
    EXPECT_FALSE(fixture::exists(target)) << args << " -y";
  }
}

}  // namespace

namespace {

// Two outputs of one run naming one file, however spelt: a usage error
// before anything is written, with -y or without, the file there or not.
TEST(OutputSafety, TwoOutputsOfOneRunNamingOneFileAreRefused) {
  for (const char* spelling : {"{dir}/x.mkv", "{dir}/./x.mkv", "{dir}/sub/../x.mkv", "{dir}/link.mkv"}) {
    for (bool there : {false, true}) {
      for (const char* y : {"", " -y"}) {
        // A dangling link is replaced itself, not followed: no clash then.
        if (!there && std::string(spelling).find("link") != std::string::npos) continue;
        TempDir dir;
        ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
        ASSERT_EQ(symlink("x.mkv", dir.file("link.mkv").c_str()), 0);
        const std::string x = dir.file("x.mkv");
        if (there) write_file(x, "keep me\n");
        const std::string csv = fill(spelling, {{"{dir}", dir.path()}});
        const std::string args = std::string(kSynth) + "-o " + quote(x) + " --widths-csv " + quote(csv) + y;
        const clitest::Outcome r = clitest::quorvane(args, dir);
        EXPECT_EQ(r.exit_code, 2) << args << "\n" << r.err;
        EXPECT_EQ(r.err, "quorvane: '" + x + "' and '" + csv +
                             "' name the same file; give each output a name of its own\n")
            << args;
        EXPECT_TRUE(fixture::exists(x) ? there && read_file(x) == "keep me\n" : !there) << args << ": x.mkv changed";
        EXPECT_EQ(dir.entries(), there ? (std::vector<std::string>{"link.mkv", "sub", "x.mkv"})
                                       : (std::vector<std::string>{"link.mkv", "sub"}))
            << args;
      }
    }
  }
}

}  // namespace
