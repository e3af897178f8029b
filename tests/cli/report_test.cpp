// quorvane report: the page in a real browser (Debian's headless chromium)
// holds the data of its own CSV, shows every frame that did not decode and
// fetches nothing; and the command refuses what it cannot read or write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "signal/frame_outcomes.h"
#include "tests/cli/browser_page.h"
#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;
using nlohmann::json;

// A flight of 4 s with the train on channel 1, a tone on channel 2, and the
// audio silenced from 1.0 to 1.2 s, so that some frames do not decode.
std::string make_flight(const TempDir& dir) {
  const std::string clean = dir.file("clean.mkv"), flight = dir.file("flight.mkv");
  const clitest::Outcome made = clitest::quorvane(
      "synth --quiet --seconds 4 --size 160x90 --fps 25 --tone 1000 --video-codec ffv1 -o " + quote(clean), dir);
  // A fatal ASSERT can only be used in a function returning void, so this helper reports with
  // EXPECT and still returns the path.
  EXPECT_EQ(made.exit_code, 0) << made.err;
  // The video is copied untouched and only the audio is filtered, on all its channels. The silence
  // spans 0.2 s, five frame periods at 25 fps.
  fixture::ffmpeg("-i " + quote(clean) + " -c:v copy -af \"volume=enable='between(t,1.0,1.2)':volume=0\" -c:a pcm_s16le " +
                  quote(flight));
  return flight;
}

// The CSV block inside the page, as a table of cells.
std::vector<std::vector<std::string>> page_csv(const std::string& page, std::vector<std::string>& header) {
  // The marker ends in a newline, so the text after it starts at the header line. The caller must
  // pass an empty header: the first non-blank line fills it, and with a header already filled that
  // line would be counted as a row.
  const std::string open = "<script type=\"text/csv\" id=\"qv-csv\">\n";
  const size_t from = page.find(open);
  EXPECT_NE(from, std::string::npos);
  const size_t to = page.find("</script>", from);
  std::stringstream text(page.substr(from + open.size(), to - from - open.size()));
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(text, line);) {
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::stringstream cell_text(line);
    for (std::string cell; std::getline(cell_text, cell, ',');) cells.push_back(cell);
    // getline yields no cell after a trailing comma: "7,0.28," splits into two cells, so the empty
    // third is added here. Without it the row would be a column short.
    if (line.back() == ',') cells.push_back("");
    if (header.empty())
      header = cells;
    else
      rows.push_back(cells);
  }
  return rows;
}

// An empty cell and a column past the end of the row both read as no value, so callers can tell a
// missing value from a zero.
std::optional<double> cell(const std::vector<std::string>& row, size_t c) {
  if (c >= row.size() || row[c].empty()) return std::nullopt;
  return std::stod(row[c]);
}

// A missing CSV value has to arrive as null, which the page scripts send in place of NaN. The
// ASSERT leaves only this helper; the calling test goes on with its next check.
void expect_value(const json& got, const std::optional<double>& want, const std::string& what) {
  if (!want) {
    EXPECT_TRUE(got.is_null()) << what << ": " << got;
  } else {
    ASSERT_TRUE(got.is_number()) << what << ": " << got;
    EXPECT_NEAR(got.get<double>(), *want, 1e-9) << what;
  }
}

// What the page holds, read from its charts.
constexpr const char* kChartsHeld = R"JS(
(() => {
  const value = (v) => (Number.isNaN(v) ? null : v);
  const out = {};
  for (const [name, chart] of Object.entries(window.qvReport.charts)) {
    if (!chart) continue;
    out[name] = {
      left: chart.chartArea.left, right: chart.chartArea.right,
      failed: chart.$qvFailed || [],
      datasets: chart.data.datasets.filter((ds) => ds.qvColumn).map((ds) => {
        const xs = ds.qvFull.x, ys = ds.qvFull.y;
        const shown = ds.data.filter((p) => p.y !== null).map((p) => p.y);
        const finite = Array.from(ys).filter((v) => !Number.isNaN(v));
        return {
          label: ds.label, column: ds.qvColumn, count: xs.length,
          first: [xs[0], value(ys[0])], last: [xs[xs.length - 1], value(ys[ys.length - 1])],
          drawn: ds.data.length, drawn_gaps: ds.data.filter((p) => p.y === null).length,
          shown_min: shown.length ? Math.min(...shown) : null, shown_max: shown.length ? Math.max(...shown) : null,
          full_min: finite.length ? Math.min(...finite) : null, full_max: finite.length ? Math.max(...finite) : null,
        };
      }),
    };
  }
  return out;
})()
)JS";

// The page's thinning of a long series with one spike each way and one
// missing value, to 200 columns.
constexpr const char* kThinned = R"JS(
(() => {
  const n = 100000, xs = new Float64Array(n), ys = new Float64Array(n);
  for (let i = 0; i < n; ++i) { xs[i] = i / 25; ys[i] = 100 * Math.sin(i / 5000); }
  ys[31337] = 900; ys[50001] = -900; ys[77777] = NaN;
  const points = window.qvReport.thin(xs, ys, 0, (n - 1) / 25, 200);
  const values = points.filter((p) => p.y !== null).map((p) => p.y);
  return { count: points.length, max: Math.max(...values), min: Math.min(...values),
           gaps: points.filter((p) => p.y === null).map((p) => p.x * 25),
           first: points[0].x, last: points[points.length - 1].x * 25 };
})()
)JS";

// A wheel turn over the servo chart zooms every chart around the pointer; a
// double click shows the whole flight again; a thumbnail shows its moment.
constexpr const char* kZoomed = R"JS(
(() => {
  const r = window.qvReport, servos = r.charts.servos;
  const box = servos.canvas.getBoundingClientRect(), area = servos.chartArea;
  const at = { clientX: box.left + (area.left + area.right) / 2, clientY: box.top + (area.top + area.bottom) / 2,
               bubbles: true, cancelable: true };
  servos.canvas.dispatchEvent(new WheelEvent('wheel', Object.assign({ deltaY: -600 }, at)));
  const zoomed = { lo: r.view.lo, hi: r.view.hi, full_lo: r.full.lo, full_hi: r.full.hi,
                   scales: Object.values(r.charts).filter((c) => c).map((c) => [c.scales.x.min, c.scales.x.max]) };
  servos.canvas.dispatchEvent(new MouseEvent('dblclick', at));
  const reset = { lo: r.view.lo, hi: r.view.hi };
  const links = document.querySelectorAll('#qv-thumbs a');
  links[2].click();
  const moment = Number(links[2].getAttribute('href').slice(3));
  return { zoomed, reset, moment, shown: { lo: r.view.lo, hi: r.view.hi }, thumbnails: links.length };
})()
)JS";

TEST(ReportTest, TheBrowserShowsTheCsvOnEveryChartAndFetchesNothing) {
  const std::string browser = clitest::BrowserPage::find_browser();
  // Without a browser the test is skipped, not failed, so the rest of the suite still runs on such
  // a machine.
  if (browser.empty()) GTEST_SKIP() << "no chromium on PATH: scripts/setup installs Debian's chromium package";
  TempDir dir;
  const std::string flight = make_flight(dir), page_path = dir.file("flight.html");
  const clitest::Outcome wrote = clitest::quorvane("report --quiet " + quote(flight) + " -o " + quote(page_path), dir);
  ASSERT_EQ(wrote.exit_code, 0) << wrote.err;
  const std::string page_text = fixture::read_file(page_path);
  std::vector<std::string> header;
  const std::vector<std::vector<std::string>> rows = page_csv(page_text, header);
  // 4 s at 25 fps make 100 frames, one row each, whether or not the frame decoded.
  ASSERT_EQ(rows.size(), 100u);
  // A name missing from the header gives header.size(), one past the last column, which cell()
  // reads as no value.
  auto column = [&header](const std::string& name) {
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };

  const std::string url = "file://" + page_path;
  json held, thinned, zoomed;
  std::vector<std::string> requests;
  {
    // The page lives only in this block and its results are copied out, so it is destroyed before
    // the checks start. Its profile lies in the temporary folder, which is declared earlier and
    // therefore outlives it.
    clitest::BrowserPage page(browser, dir.file("profile"), url);
    // The body may not be parsed at the first poll, hence the guard before its dataset is read.
    // The scripts below use window.qvReport and the finished charts, so nothing may run before the
    // ready mark.
    ASSERT_TRUE(page.wait_for("document.body && document.body.dataset.ready === '1'", 30))
        << "the page never finished drawing its charts";
    held = page.evaluate(kChartsHeld);
    thinned = page.evaluate(kThinned);
    // This script must come last: it ends with a click on a thumbnail, which leaves the view
    // narrowed, while kChartsHeld needs the whole flight on show to compare the drawn extremes.
    zoomed = page.evaluate(kZoomed);
    requests = page.requests();
  }
  // The page's own file is the one address it may load. The data: and blob: forms carry or refer
  // to content already in the browser, and rfind(prefix, 0) == 0 tests for a prefix.
  for (const std::string& r : requests)
    EXPECT_TRUE(r == url || r.rfind("data:", 0) == 0 || r.rfind("blob:", 0) == 0) << "the page requested " << r;

  // The servo chart: a trace per channel the train carries; the tone chart:
  // the peak and the speed.
  ASSERT_TRUE(held.contains("servos")) << held.dump();
  ASSERT_TRUE(held.contains("tone")) << held.dump();
  // The names are in dataset order, because the loop below matches them to the chart's datasets by
  // index.
  const std::map<std::string, std::vector<std::string>> columns = {
      {"servos", {"ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7", "ch8"}}, {"tone", {"peak_bin", "speed"}}};
  for (const auto& [chart, names] : columns) {
    if (!held.contains(chart)) continue;
    const json& datasets = held[chart]["datasets"];
    ASSERT_EQ(datasets.size(), names.size()) << chart;
    for (size_t i = 0; i < names.size(); ++i) {
      const json& ds = datasets[i];
      const size_t c = column(names[i]), t = column("time");
      SCOPED_TRACE(chart + " " + names[i]);
      EXPECT_EQ(ds["column"], names[i]);
      // The count comes from the full series behind the chart, not from the thinned points, so it
      // has to equal the number of CSV rows.
      EXPECT_EQ(ds["count"], rows.size());
      expect_value(ds["first"][0], cell(rows.front(), t), "first time");
      expect_value(ds["first"][1], cell(rows.front(), c), "first value");
      expect_value(ds["last"][0], cell(rows.back(), t), "last time");
      expect_value(ds["last"][1], cell(rows.back(), c), "last value");
      // What is drawn keeps every extreme of the column.
      std::optional<double> lo, hi;
      // Empty cells are passed over. If a column has no value at all, lo and hi stay empty and the
      // script's null for "nothing drawn" is what is expected.
      for (const auto& row : rows)
        if (const auto v = cell(row, c)) {
          lo = lo ? std::min(*lo, *v) : *v;
          hi = hi ? std::max(*hi, *v) : *v;
        }
      expect_value(ds["shown_min"], lo, "smallest drawn");
      expect_value(ds["shown_max"], hi, "largest drawn");
    }
  }

  // Every frame that did not decode lies in a band at least a pixel wide,
  // inside the chart, on both charts.
  const size_t count_col = column("channel_count");
  int failed = 0;
  for (const auto& row : rows) {
    const auto count = cell(row, count_col);
    const int n = std::stoi(row[0]);
    if (!count) continue;  // not analysed
    // The decode is rebuilt from the CSV cells so that the program's own decoded_frame decides
    // which frames failed, and the test holds no second copy of that rule. Channel values are
    // stored from index 1, and at most ten are filled in.
    sig::FrameDecode d;
    d.channel_count = static_cast<int32_t>(*count);
    for (int k = 1; k <= std::min(d.channel_count, 10); ++k)
      d.value[static_cast<size_t>(k)] = static_cast<int32_t>(*cell(row, column("ch" + std::to_string(k))));
    if (sig::decoded_frame(d, 8)) continue;
    ++failed;
    for (const std::string chart : {"servos", "tone"}) {
      if (!held.contains(chart)) continue;
      bool shown = false;
      // One band must meet every condition by itself. The chart's edges may be fractional, so they
      // are rounded outwards: with a left edge of 40.6 a band may start at 40 but not at 39.
      for (const json& band : held[chart]["failed"])
        shown = shown || (band["first"] <= n && n <= band["last"] && band["right"].get<double>() - band["left"].get<double>() >= 1 &&
                          band["left"] >= std::floor(held[chart]["left"].get<double>()) &&
                          band["right"] <= std::ceil(held[chart]["right"].get<double>()));
      EXPECT_TRUE(shown) << "frame " << n << " is not shaded on the " << chart << " chart";
    }
  }
  // With no failed frame the loop above would pass without checking a single band. Three is a
  // loose floor for the five silenced frame periods.
  EXPECT_GE(failed, 3) << "the silenced stretch should fail to decode";

  // Thinned to a few points a column, a long series keeps its one-sample
  // spikes and its one missing value.
  EXPECT_LE(thinned["count"], 200 * 6 + 2) << thinned.dump();
  // The sine stays within 100 either way, so 900 and -900 can only be the two planted samples.
  // Each is one sample among about 500 per column (100000 over 200).
  EXPECT_EQ(thinned["max"], 900);
  EXPECT_EQ(thinned["min"], -900);
  ASSERT_EQ(thinned["gaps"].size(), 1u) << thinned.dump();
  // The script places sample i at i / 25 s and multiplies by 25 on the way back, so the gap
  // returns as its index, 77777, give or take rounding.
  EXPECT_NEAR(thinned["gaps"][0].get<double>(), 77777, 1e-6);
  EXPECT_EQ(thinned["first"], 0);
  EXPECT_NEAR(thinned["last"].get<double>(), 99999, 1e-6);

  const json& z = zoomed["zoomed"];
  const double full = z["full_hi"].get<double>() - z["full_lo"].get<double>();
  // The wheel turns at the middle of the chart, so both ends of the view have to move inwards, and
  // one turn must leave less than half of the flight.
  EXPECT_LT(z["hi"].get<double>() - z["lo"].get<double>(), full / 2) << zoomed.dump();
  EXPECT_GT(z["lo"].get<double>(), z["full_lo"].get<double>()) << zoomed.dump();
  EXPECT_LT(z["hi"].get<double>(), z["full_hi"].get<double>()) << zoomed.dump();
  ASSERT_EQ(z["scales"].size(), 2u);
  // Only the servo chart got the wheel event, yet both charts must show exactly the shared view's
  // limits.
  for (const json& scale : z["scales"]) {
    EXPECT_EQ(scale[0], z["lo"]);
    EXPECT_EQ(scale[1], z["hi"]);
  }
  EXPECT_EQ(zoomed["reset"]["lo"], z["full_lo"]);
  EXPECT_EQ(zoomed["reset"]["hi"], z["full_hi"]);
  EXPECT_EQ(zoomed["thumbnails"], 6);
  const double moment = zoomed["moment"].get<double>();
  // The thumbnail's moment, read from its link, must lie strictly inside the new view, which must
  // also be narrower than the flight; otherwise an unchanged view would pass.
  EXPECT_LT(zoomed["shown"]["lo"].get<double>(), moment);
  EXPECT_GT(zoomed["shown"]["hi"].get<double>(), moment);
  EXPECT_LT(zoomed["shown"]["hi"].get<double>() - zoomed["shown"]["lo"].get<double>(), full);
}

// The block ends at the first closing script tag, so the JSON may not hold that text literally.
// Malformed JSON makes parse throw, which fails the test.
json page_summary(const std::string& page) {
  const std::string open = "<script type=\"application/json\" id=\"qv-summary\">";
  const size_t from = page.find(open);
  EXPECT_NE(from, std::string::npos);
  const size_t to = page.find("</script>", from);
  return json::parse(page.substr(from + open.size(), to - from - open.size()));
}

// What the page says a render would print is what `gauges` prints on the
// same input with the same gauge file.
TEST(ReportTest, SaysWhatTheRendersSay) {
  TempDir dir;
  const std::string flight = make_flight(dir);
  ASSERT_EQ(clitest::quorvane("inspect " + quote(flight) + " --write-config " + quote(dir.file("start.toml")), dir)
                .exit_code,
            0);
  std::string gauges = clitest::fill_in_surface(fixture::read_file(dir.file("start.toml")), 2, "elevator", -30, 25);
  // The flight's servo chart has channels 1 to 8, so a gauge on channel 9 has nothing to read and
  // gives both commands something to warn about.
  gauges += "\n[[surface]]\nname = \"rudder\"\nchannel = 9\ncentre = 0\ncup = -30\ncdown = 30\nup_end = -500\n"
            "down_end = 500\n";
  fixture::write_file(dir.file("gauges.toml"), gauges);

  const clitest::Outcome rendered = clitest::quorvane(
      "gauges " + quote(flight) + " -o " + quote(dir.file("g.mkv")) + " --config " + quote(dir.file("gauges.toml")), dir);
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  std::vector<std::string> said;
  std::stringstream lines(rendered.err);
  // Only lines with the "quorvane: " prefix count as messages, and its 10 characters are cut off
  // to match the page's list. Other output is ignored.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("quorvane: ", 0) == 0) said.push_back(line.substr(10));

  const clitest::Outcome wrote = clitest::quorvane("report --quiet " + quote(flight) + " -o " + quote(dir.file("r.html")) +
                                                       " --config " + quote(dir.file("gauges.toml")),
                                                   dir);
  ASSERT_EQ(wrote.exit_code, 0) << wrote.err;
  const json summary = page_summary(fixture::read_file(dir.file("r.html")));
  // The lists are compared whole, so the order and the exact wording must agree too.
  EXPECT_EQ(summary["warnings"].get<std::vector<std::string>>(), said) << rendered.err;
  // Two empty lists would also be equal, so a minimum is required.
  ASSERT_GE(said.size(), 2u);  // the gauge on channel 9, the decoded-frames line
  EXPECT_EQ(summary["thumbnails"].size(), 6u);
  // The config held in the page is the starting file that inspect writes, not the edited
  // gauges.toml this report was given.
  EXPECT_EQ(summary["config"], fixture::read_file(dir.file("start.toml")));
}

// A fly-by on the second channel: the page's pass is the one `flyby`
// finds, and its readout the one `telemetry` writes with the page's bin.
TEST(ReportTest, TheTonesPassIsFlybysAndItsReadoutTelemetrys) {
  TempDir dir;
  const std::string flight = dir.file("flyby.mkv");
  ASSERT_EQ(clitest::quorvane("synth --quiet --seconds 10 --size 64x48 --fps 25 --tone 800 --fly-by 45 -o " +
                                  quote(flight),
                              dir)
                .exit_code,
            0);
  ASSERT_EQ(clitest::quorvane("report --quiet " + quote(flight) + " -o " + quote(dir.file("r.html")), dir).exit_code,
            0);
  const std::string page = fixture::read_file(dir.file("r.html"));
  const json tone = page_summary(page)["tone"];
  ASSERT_TRUE(tone.is_object());
  EXPECT_EQ(tone["channel"], 2);
  ASSERT_EQ(tone["passes"].size(), 1u);

  // The page reports its tone on channel 2, so flyby is pointed at the same channel before the two
  // are compared.
  const clitest::Outcome flyby = clitest::in_folder("flyby --json --audio-channel 2 " + quote(flight), dir);
  ASSERT_EQ(flyby.exit_code, 0) << flyby.err;
  const json pass = json::parse(flyby.out)["passes"][0];
  // The tolerances leave room for the page and the JSON to round differently.
  EXPECT_NEAR(tone["passes"][0]["speed_ms"]["value"].get<double>(), pass["speed_ms"].get<double>(), 0.05);
  EXPECT_NEAR(tone["passes"][0]["f0_hz"]["value"].get<double>(), pass["f0_hz"].get<double>(), 0.01);
  EXPECT_NEAR(tone["ref_hz"].get<double>(), pass["followed_hz"].get<double>(), 0.01);

  // Telemetry is given the page's own bin and transform size, so both readouts are measured
  // against the same reference.
  const std::string ref_bin = std::to_string(tone["ref_bin"].get<int>()), exp = std::to_string(tone["fft_exp"].get<int>());
  const clitest::Outcome telemetry = clitest::in_folder(
      "telemetry --quiet --audio-channel 2 --ref-bin " + ref_bin + " --fft-exp " + exp + " " + quote(flight), dir);
  ASSERT_EQ(telemetry.exit_code, 0) << telemetry.err;
  std::vector<std::string> header;
  const auto rows = page_csv(page, header);
  const size_t peak = static_cast<size_t>(std::find(header.begin(), header.end(), "peak_bin") - header.begin());
  std::stringstream lines(telemetry.out);
  std::string line;
  // The header is taken off before the loop so that n counts data rows only and lines up with the
  // page's rows.
  std::getline(lines, line);  // frame,time,peak_bin,speed
  size_t n = 0;
  for (; std::getline(lines, line); ++n) {
    // This stops before rows[n] runs past the end if telemetry writes more lines than the page
    // holds; the count after the loop catches the opposite case.
    ASSERT_LT(n, rows.size());
    std::stringstream cells(line);
    std::string frame, time, bin, speed;
    std::getline(cells, frame, ',');
    std::getline(cells, time, ',');
    std::getline(cells, bin, ',');
    // An empty last cell leaves speed as an empty string, the same as the cell page_csv adds after
    // a trailing comma.
    std::getline(cells, speed, ',');
    EXPECT_EQ(rows[n][peak], bin) << "frame " << n;
    // The cells are compared as text, so number formatting has to match as well. The speed column
    // must come directly after peak_bin in the page's CSV.
    EXPECT_EQ(rows[n][peak + 1], speed) << "frame " << n;
  }
  EXPECT_EQ(n, rows.size());
}

TEST(ReportTest, RefusesWhatItCannotReadOrWrite) {
  TempDir dir;
  fixture::write_file(dir.file("notes.txt"), "not a video\n");
  // What inspect says about the same file is the yardstick: report must give the same exit code
  // and message, so the wording is not fixed here.
  const clitest::Outcome inspected = clitest::quorvane("inspect " + quote(dir.file("notes.txt")), dir);
  const clitest::Outcome reported =
      clitest::quorvane("report " + quote(dir.file("notes.txt")) + " -o " + quote(dir.file("r.html")), dir);
  EXPECT_EQ(reported.exit_code, inspected.exit_code);
  EXPECT_EQ(reported.err, inspected.err);
  EXPECT_FALSE(fixture::exists(dir.file("r.html")));

  const std::string flight = make_flight(dir);
  fixture::write_file(dir.file("old.html"), "kept\n");
  // Without -y an existing output is refused: the message has to name the option, and the old file
  // must keep its content.
  const clitest::Outcome kept = clitest::quorvane("report " + quote(flight) + " -o " + quote(dir.file("old.html")), dir);
  EXPECT_EQ(kept.exit_code, 1);
  EXPECT_NE(kept.err.find("-y"), std::string::npos) << kept.err;
  EXPECT_EQ(fixture::read_file(dir.file("old.html")), "kept\n");

  // Without Chart.js there is no page to write: a clear failure, and no file.
  setenv("QUORVANE_CHARTJS", "/nonexistent/chart.min.js", 1);
  const clitest::Outcome no_charts =
      clitest::quorvane("report " + quote(flight) + " -o " + quote(dir.file("c.html")), dir);
  // The variable is set in the test process for the command to inherit, so it is removed as soon
  // as the run ends; later tests would otherwise see it.
  unsetenv("QUORVANE_CHARTJS");
  EXPECT_EQ(no_charts.exit_code, 1);
  EXPECT_NE(no_charts.err.find("libjs-chart.js"), std::string::npos) << no_charts.err;
  // The exact listing shows that no refused run left a page or a partial file behind: the two
  // clips come from make_flight, the other two files from this test.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"clean.mkv", "flight.mkv", "notes.txt", "old.html"}));
}

}  // namespace
