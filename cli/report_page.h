// The report as one HTML file: the page's own template, style and script
// (cli/report_page/, built into the command), Chart.js as Debian's
// libjs-chart.js installs it (read when the report is written), and the
// report's data, all inline, so that the page opens from disk with no
// network.
#pragma once

#include <string>

namespace cli {

// Where Chart.js is read from: QUORVANE_CHARTJS when set, else where
// libjs-chart.js puts it.
std::string chartjs_path();

// Chart.js's text. Throws RuntimeFailure naming the path and the package
// when it is not there.
std::string read_chartjs();

// The page. `summary_json` and `csv` as report_data.h makes them.
std::string report_page(const std::string& chartjs, const std::string& summary_json, const std::string& csv,
                        const std::string& title);

}  // namespace cli
