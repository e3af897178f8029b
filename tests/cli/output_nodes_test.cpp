// An output that is a node other than a file (a device, a FIFO, a pipe) is
// written into as it is, never replaced by a regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <thread>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

std::string fill(std::string text, const std::string& in, const std::string& out) {
  for (size_t at; (at = text.find("{in}")) != std::string::npos;) text.replace(at, 4, quote(in));
  for (size_t at; (at = text.find("{out}")) != std::string::npos;) text.replace(at, 5, quote(out));
  return text;
}

mode_t kind_of(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Reads a FIFO to its end on a thread of its own while the command writes.
class FifoReader {
 public:
  explicit FifoReader(std::string path) : path_(std::move(path)) {
    // Holds the FIFO itself, whatever becomes of its name, to end the wait below.
    held_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    thread_ = std::thread([this] {
      const int fd = open(path_.c_str(), O_RDONLY);
      if (fd < 0) return;
      char buffer[65536];
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes_.append(buffer, static_cast<size_t>(n));
      close(fd);
    });
  }
  // Everything read; "" when the command never wrote into the FIFO.
  std::string finish() {
    // A reader still waiting for a writer sees one come and go.
    const int fd = open(("/proc/self/fd/" + std::to_string(held_)).c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
    thread_.join();
    close(held_);
    return bytes_;
  }

 private:
  std::string path_;
  int held_ = -1;
  std::string bytes_;
  std::thread thread_;
};

struct Case {
  std::string args;  // {in}, {out}
  std::string name;  // of the output node
  std::string starts;  // what the output's bytes begin with
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"telemetry --quiet {in} -o {out}", "out.csv", "frame,"},
      {"calibrate --quiet --video-codec ffv1 {in} -o {out}", "out.mkv", "\x1a\x45\xdf\xa3"},
      {"calibrate --quiet {in} -o {out} --frames 1:1", "out.png", "\x89PNG"},
      {"inspect {in} --write-config {out}", "out.toml", "#"},
      {"synth --quiet --seconds 0.2 --size 32x24 --fps 10 --video-codec ffv1 -o {out}", "out.mkv", "\x1a\x45\xdf\xa3"},
      {"synth --quiet --seconds 0.2 --size 32x24 --fps 10 --video-codec ffv1 -o {out}.video.mkv --widths-csv {out}",
       "out.csv", "pulse_frame,"},
  };
  return all;
}

TEST(OutputNodes, AFifoIsWrittenIntoAndStaysAFifo) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 25);
  for (const Case& c : cases()) {
    const std::string out = dir.file(c.name);
    ASSERT_EQ(mkfifo(out.c_str(), 0644), 0);
    FifoReader reader(out);
    const clitest::Outcome r = clitest::quorvane(fill(c.args, in, out) + " -y", dir);
    const std::string bytes = reader.finish();
    EXPECT_EQ(r.exit_code, 0) << c.args << "\n" << r.err;
    EXPECT_EQ(kind_of(out), S_IFIFO) << c.args << ": the FIFO was replaced";
    EXPECT_EQ(bytes.substr(0, c.starts.size()), c.starts) << c.args;
    unlink(out.c_str());
    unlink((out + ".video.mkv").c_str());
  }
  // Only the input is left: no temporary file beside the FIFO.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.mkv"});
}

// A device node of its own (the null device's numbers, in a temporary
// folder): written into with -y, refused without, and never replaced.
TEST(OutputNodes, ADeviceIsWrittenIntoAndStaysADevice) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 25);
  for (const Case& c : cases()) {
    const std::string out = dir.file(c.name);
    if (mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node here";
    clitest::Outcome r = clitest::quorvane(fill(c.args, in, out), dir);
    EXPECT_EQ(r.exit_code, 1) << c.args;
    EXPECT_EQ(r.err, "quorvane: '" + out + "' exists; use -y to overwrite it\n") << c.args;
    r = clitest::quorvane(fill(c.args, in, out) + " -y", dir);
    EXPECT_EQ(r.exit_code, 0) << c.args << "\n" << r.err;
    EXPECT_EQ(kind_of(out), S_IFCHR) << c.args << ": the device was replaced";
    unlink(out.c_str());
    unlink((out + ".video.mkv").c_str());
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.mkv"});
}

// /proc/self/fd/1 as the output, standard output a pipe: the CSV goes down
// the pipe.
TEST(OutputNodes, StandardOutputByItsProcNameIsThePipe) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 25);
  const std::string csv = dir.file("piped.csv");
  const int rc = fixture::run(std::string(QV_COMMAND_PATH) + " telemetry --quiet " + quote(in) +
                              " -o /proc/self/fd/1 -y 2>/dev/null | cat > " + quote(csv));
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(fixture::read_file(csv).substr(0, 6), "frame,");
}

// A container that must seek back cannot go into a FIFO: a clear refusal,
// and the FIFO stays.
TEST(OutputNodes, AContainerThatSeeksIsRefusedForAFifo) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 25);
  const std::string out = dir.file("out.mp4");
  ASSERT_EQ(mkfifo(out.c_str(), 0644), 0);
  FifoReader reader(out);
  const clitest::Outcome r = clitest::quorvane("calibrate --quiet " + quote(in) + " -o " + quote(out) + " -y", dir);
  reader.finish();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "quorvane: cannot write '" + out +
                       "': it is a pipe or FIFO, and the mp4 container must seek back in its file; write .mkv or "
                       ".nut there, or write to a file\n");
  EXPECT_EQ(kind_of(out), S_IFIFO);
}

}  // namespace
