// Debian's headless chromium, driven over its DevTools pipe (file
// descriptors 3 and 4, messages ended by a NUL byte): open one page from
// disk, run expressions in it, and keep every request the page made.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace clitest {

class BrowserPage {
 public:
  // The browser on PATH ("chromium"), or empty when there is none.
  static std::string find_browser();

  // Starts the browser with a fresh profile in `profile_dir` and opens
  // `file_url`. Throws std::runtime_error when it cannot.
  BrowserPage(const std::string& browser, const std::string& profile_dir, const std::string& file_url);
  ~BrowserPage();
  BrowserPage(const BrowserPage&) = delete;
  BrowserPage& operator=(const BrowserPage&) = delete;

  // The value of a JavaScript expression (returned by value, as JSON).
  nlohmann::json evaluate(const std::string& expression);
  // Polls `expression` until it is true; false after `seconds`.
  bool wait_for(const std::string& expression, double seconds);

  // The URL of every request the page sent, in order.
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  nlohmann::json call(const std::string& method, const nlohmann::json& params, bool in_page = true);
  nlohmann::json next_message(double seconds);

  int pid_ = -1;
  int to_browser_ = -1;
  int from_browser_ = -1;
  int next_id_ = 1;
  std::string session_;
  std::string pending_;
  std::vector<std::string> requests_;
};

}  // namespace clitest
