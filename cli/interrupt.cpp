#include "cli/interrupt.h"

#include <csignal>

namespace cli {

namespace {

std::atomic<bool> g_interrupted{false};
std::atomic<int> g_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the flags are set from a signal handler");

extern "C" void on_signal(int sig) {
  int none = 0;
  g_signal.compare_exchange_strong(none, sig);  // the first one tells why the work stopped
  g_interrupted.store(true);
}

}  // namespace

void install_interrupt_handlers() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a system call blocked on an input (opening a FIFO that has
  // no writer yet, reading one that stalls) must return, so that the input's
  // interrupt check can end it.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

const std::atomic<bool>& interrupt_flag() { return g_interrupted; }

bool interrupted() { return g_interrupted.load(); }

int interrupt_signal() { return g_signal.load(); }

int failure_exit_code(int code) {
  const int sig = interrupt_signal();
  return sig != 0 ? 128 + sig : code;
}

RuntimeFailure interrupted_failure(const std::string& output) {
  return RuntimeFailure("interrupted; '" + output + "' was not written");
}

}  // namespace cli
