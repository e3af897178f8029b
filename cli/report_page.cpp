/*
 * Fills a built-in HTML template with the title, style, report data and scripts, and returns the
 * page as one string. report_page reads no file: it takes the Chart.js text as an argument, and
 * read_chartjs yields that text from the path chartjs_path picks. A library that cannot be read is
 * a RuntimeFailure for the user, while a template that lacks a mark is a logic_error.
 */
#include "cli/report_page.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "cli/command_errors.h"

namespace cli {

namespace report_assets {
extern const char* const kPageHtml;
extern const char* const kPageCss;
extern const char* const kPageJs;
}  // namespace report_assets

namespace {

// Escapes in one pass over the input, so the ampersand of an inserted entity is not escaped again.
std::string html_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string chartjs_path() {
  const char* given = std::getenv("QUORVANE_CHARTJS");
  // A variable that is set but empty counts as unset.
  return given && *given ? given : QV_CHARTJS_PATH;
}

std::string read_chartjs() {
  const std::string path = chartjs_path();
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // A file that opens but yields no text gets the same message as a missing one.
  if (!in || text.str().empty())
    throw RuntimeFailure("the report's charts need Chart.js, which is not at '" + path +
                         "'; install Debian's libjs-chart.js (scripts/setup does), or point QUORVANE_CHARTJS at "
                         "chart.min.js");
  // Inline, the script must not end its own element early.
  if (text.str().find("</script") != std::string::npos)
    throw RuntimeFailure("'" + path + "' cannot be put inside the page: it holds \"</script\"");
  return text.str();
}

std::string report_page(const std::string& chartjs, const std::string& summary_json, const std::string& csv,
                        const std::string& title) {
  // Each mark is replaced once, in the template's order, and what goes in is
  // never searched again.
  const std::pair<std::string_view, const std::string*> parts[] = {
      {"@TITLE@", nullptr}, {"@STYLE@", nullptr}, {"@SUMMARY@", &summary_json},
      {"@CSV@", &csv},      {"@CHARTJS@", &chartjs}, {"@SCRIPT@", nullptr}};
  const std::string escaped_title = html_escaped(title);
  const std::string css = report_assets::kPageCss, js = report_assets::kPageJs;
  const std::string_view page = report_assets::kPageHtml;
  std::string out;
  out.reserve(page.size() + chartjs.size() + summary_json.size() + csv.size() + css.size() + js.size() + 256);
  size_t at = 0;
  for (const auto& [mark, value] : parts) {
    // The search only moves forward, so a mark that stands out of order in the template is
    // reported just like a missing one.
    const size_t found = page.find(mark, at);
    if (found == std::string_view::npos) throw std::logic_error("report page: no " + std::string(mark));
    out.append(page.substr(at, found - at));
    // The marks listed with a null value need a branch of their own here; the last else
    // dereferences the pointer.
    if (mark == "@TITLE@") out += escaped_title;
    else if (mark == "@STYLE@") out += css;
    else if (mark == "@SCRIPT@") out += js;
    else out += *value;
    at = found + mark.size();
  }
  out.append(page.substr(at));
  return out;
}

}  // namespace cli
