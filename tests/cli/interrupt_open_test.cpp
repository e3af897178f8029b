// SIGINT and SIGTERM end a run that is stuck opening its input: a FIFO
// that has no writer yet (blocked in open), or one whose writer stalls
// after a few bytes (blocked in read).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/cli/command_runner.h"

namespace {

using fixture::TempDir;

std::string wchan(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string text;
  std::getline(in, text);
  return text;
}

// Waits until the process sleeps in the kernel where `where` says, up to 30 s.
bool wait_until_blocked(pid_t pid, const std::string& where) {
  for (int i = 0; i < 3000; ++i) {
    if (wchan(pid).find(where) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The exit status within 10 s, or -1 after killing a process that hangs.
int wait_exit(pid_t pid, int* signal_number) {
  int status = 0;
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      *signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  *signal_number = SIGKILL;
  return -1;
}

TEST(InterruptOpen, ASignalEndsAnOpenThatWaitsForItsInput) {
  TempDir dir;
  const std::string clip = dir.file("clip.mkv");
  clitest::make_pulse_clip(clip, 10);
  std::string bytes;
  {
    std::ifstream in(clip, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    bytes = s.str().substr(0, 30000);  // fits the pipe's buffer; the rest never comes
  }
  for (const char* command : {"calibrate", "telemetry"}) {
    for (bool stalled_writer : {false, true}) {
      for (int sig : {SIGINT, SIGTERM}) {
        const std::string fifo = dir.file("input.fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int writer = -1;
        if (stalled_writer) {
          writer = open(fifo.c_str(), O_RDWR);  // does not wait for a reader
          ASSERT_GE(writer, 0);
          ASSERT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        }
        const std::string out = dir.file("out.mkv");
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          int null = open("/dev/null", O_WRONLY);
          dup2(null, 1);
          dup2(null, 2);
          if (std::string(command) == "calibrate")
            execl(QV_COMMAND_PATH, "quorvane", command, fifo.c_str(), "-o", out.c_str(), static_cast<char*>(nullptr));
          else
            execl(QV_COMMAND_PATH, "quorvane", command, fifo.c_str(), static_cast<char*>(nullptr));
          _exit(127);
        }
        const std::string what = std::string(command) + (stalled_writer ? ", stalled writer" : ", no writer") +
                                 ", signal " + std::to_string(sig);
        EXPECT_TRUE(wait_until_blocked(pid, stalled_writer ? "pipe" : "wait_for_partner"))
            << what << ": never blocked, in " << wchan(pid);
        kill(pid, sig);
        int signal_number = 0;
        const int code = wait_exit(pid, &signal_number);
        EXPECT_EQ(signal_number, 0) << what << ": ended by signal " << signal_number;
        EXPECT_EQ(code, 128 + sig) << what;
        if (writer >= 0) close(writer);
        unlink(fifo.c_str());
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"clip.mkv"}) << what;
      }
    }
  }
}

}  // namespace
