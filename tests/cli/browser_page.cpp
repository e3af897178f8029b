/*
 * Starts a headless Chromium, loads one page and drives it over a pair of pipes with
 * NUL-terminated JSON messages. The constructor spawns the browser, attaches to a fresh tab and
 * navigates it, and the destructor shuts the process down. Every command goes through call(),
 * which writes a request and then pulls messages from next_message() until the matching reply
 * turns up. Page requests are noted along the way, so requests_ grows only while some call() is
 * reading. Failures surface as std::runtime_error or as JSON exceptions.
 */
#include "tests/cli/browser_page.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace clitest {

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Takes the first executable match in PATH order and returns an empty string if there is none.
// With PATH "/opt/bin:/usr/bin" it tries /opt/bin/chromium, then /usr/bin/chromium.
std::string BrowserPage::find_browser() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/chromium";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

BrowserPage::BrowserPage(const std::string& browser, const std::string& profile_dir, const std::string& file_url) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the browser");
  std::vector<std::string> args = {browser,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--hide-scrollbars",
                                   "--remote-debugging-pipe",
                                   "--user-data-dir=" + profile_dir,
                                   "about:blank"};
  // The sandbox cannot start as root; a user keeps it.
  if (geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
  // These pointers refer to the strings in args, so args must not change from here until the
  // spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With --remote-debugging-pipe the browser reads commands on descriptor 3 and writes replies on
  // 4. The duplicates lose the close-on-exec flag, while the original pipe ends keep it.
  posix_spawn_file_actions_adddup2(&actions, in[0], 3);
  posix_spawn_file_actions_adddup2(&actions, out[1], 4);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int err = posix_spawn(&pid_, browser.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends must be closed here: while this process held out[1], read() would never
  // report end of file after the browser exits.
  close(in[0]);
  close(out[1]);
  to_browser_ = in[1];
  from_browser_ = out[0];
  if (err != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + browser);
  }
  const nlohmann::json target = call("Target.createTarget", {{"url", "about:blank"}}, false);
  const nlohmann::json attached =
      call("Target.attachToTarget", {{"targetId", target.at("targetId")}, {"flatten", true}}, false);
  session_ = attached.at("sessionId");
  // Network events are switched on before navigating, so that the page's first requests are
  // reported too.
  call("Network.enable", nlohmann::json::object());
  call("Page.enable", nlohmann::json::object());
  call("Emulation.setDeviceMetricsOverride",
       {{"width", 1280}, {"height", 900}, {"deviceScaleFactor", 1}, {"mobile", false}});
  call("Page.navigate", {{"url", file_url}});
}

BrowserPage::~BrowserPage() {
  if (pid_ > 0) {
    // A destructor must not throw, and the browser may already be gone.
    try {
      call("Browser.close", nlohmann::json::object(), false);
    } catch (...) {
    }
    // It has a few seconds to go by itself.
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        // Once reaped, the pid may be reused, so it is cleared to keep the kill below from hitting
        // another process.
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (to_browser_ >= 0) close(to_browser_);
  if (from_browser_ >= 0) close(from_browser_);
}

nlohmann::json BrowserPage::next_message(double seconds) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    // One read may bring part of a message or several. From "A\0B" this returns A and leaves B in
    // pending_ for the next call.
    const size_t end = pending_.find('\0');
    if (end != std::string::npos) {
      nlohmann::json message = nlohmann::json::parse(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      return message;
    }
    const double left = seconds - seconds_since(start);
    if (left <= 0) throw std::runtime_error("the browser did not answer in time");
    pollfd p{from_browser_, POLLIN, 0};
    // The added millisecond keeps a remainder such as 0.0004 s from becoming a zero timeout and a
    // busy loop.
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buffer[65536];
    const ssize_t got = read(from_browser_, buffer, sizeof buffer);
    if (got <= 0) throw std::runtime_error("the browser closed its pipe");
    pending_.append(buffer, static_cast<size_t>(got));
  }
}

nlohmann::json BrowserPage::call(const std::string& method, const nlohmann::json& params, bool in_page) {
  const int id = next_id_++;
  nlohmann::json message = {{"id", id}, {"method", method}, {"params", params}};
  if (in_page) message["sessionId"] = session_;
  // The terminator is added as a char; the literal "\0" would append nothing.
  const std::string text = message.dump() + '\0';
  for (size_t at = 0; at < text.size();) {
    const ssize_t put = write(to_browser_, text.data() + at, text.size() - at);
    if (put <= 0) throw std::runtime_error("cannot write to the browser");
    at += static_cast<size_t>(put);
  }
  for (;;) {
    // The 30 seconds apply to each message, so a steady stream of events can make a call last
    // longer.
    nlohmann::json reply = next_message(30);
    if (reply.value("method", "") == "Network.requestWillBeSent")
      requests_.push_back(reply["params"]["request"]["url"]);
    if (!reply.contains("id") || reply["id"] != id) continue;
    if (reply.contains("error")) throw std::runtime_error(method + ": " + reply["error"].dump());
    return reply["result"];
  }
}

nlohmann::json BrowserPage::evaluate(const std::string& expression) {
  const nlohmann::json result =
      call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
  if (result.contains("exceptionDetails"))
    throw std::runtime_error("the page threw: " + result["exceptionDetails"].dump());
  // A result without a value, such as undefined, becomes JSON null.
  return result["result"].value("value", nlohmann::json());
}

// Polls about every 100 ms; an exception from evaluate() ends the wait. With zero seconds it
// returns false without evaluating.
bool BrowserPage::wait_for(const std::string& expression, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (seconds_since(start) < seconds) {
    // Boolean() turns any truthy result, such as a found element, into true. A promise counts as
    // true at once, whatever it resolves to.
    if (evaluate("Boolean(" + expression + ")") == true) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace clitest
