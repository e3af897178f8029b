// Recording chains that move the train's baseline or crowd its channel, made
// with ffmpeg's own filters and encoders from a synthetic flight: one- and
// two-pole high-passes (an AC-coupled microphone input), mains hum with
// harmonics up to the train's swing, a near-silent or a noisy channel beside
// the train's, each through PCM and through AAC 128k. Every row decodes the
// lossless copy's channel count on every frame with width errors within
// 25 us at the 99.9th percentile; or the frames where it does not are the
// ones the decoded-frames line names, so no wrong value is reported as
// decoded. Each row prints its figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

struct Row {
  int channel_count = 0;
  std::vector<int> values;
};

// frame -> reading, from telemetry's CSV (frame,time,channel_count,ch1,...).
std::map<int, Row> read_csv(const std::string& text) {
  std::map<int, Row> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
    if (cells.size() < 3 || cells[2].empty()) continue;
    Row r;
    r.channel_count = std::stoi(cells[2]);
    for (size_t k = 3; k < cells.size() && !cells[k].empty(); ++k) r.values.push_back(std::stoi(cells[k]));
    rows[std::stoi(cells[0])] = r;
  }
  return rows;
}

// The frames the decoded-frames line names as not decoded.
std::set<int> named_frames(const std::string& err) {
  std::set<int> named;
  std::smatch m;
  if (!std::regex_search(err, m, std::regex("not on frames? ([0-9:, ]+)"))) return named;
  std::istringstream list(m[1].str());
  for (std::string item; std::getline(list, item, ',');) {
    const size_t colon = item.find(':');
    const int first = std::stoi(item.substr(0, colon));
    const int last = colon == std::string::npos ? first : std::stoi(item.substr(colon + 1));
    for (int n = first; n <= last; ++n) named.insert(n);
  }
  return named;
}

struct Chain {
  const char* name;
  const char* filter;  // -filter_complex on [0:a], ending in [a]
};

TEST(RecordingChains, DecodeAsTheLosslessCopyOrSayWhereNot) {
  TempDir dir;
  const std::string flight = dir.file("flight.mkv");
  ASSERT_EQ(fixture::run(std::string(QV_COMMAND_PATH) + " synth --quiet --seconds 4 --size 64x48 --fps 25 "
                                                         "--video-codec ffv1 -o " + quote(flight)),
            0);
  const clitest::Outcome lossless = clitest::in_folder("telemetry " + quote(flight) + " --quiet", dir);
  ASSERT_EQ(lossless.exit_code, 0) << lossless.err;
  const std::map<int, Row> want = read_csv(lossless.out);
  ASSERT_GT(want.size(), 90u);

  // The train on channel 1 at 0.5 of full scale peak to peak; the hum's
  // amplitudes are of full scale (0.15: 0.6 of the swing peak to peak).
  const Chain chains[] = {
      {"two-pole 200 Hz twice", "[0:a]highpass=f=200,highpass=f=200[a]"},
      {"two-pole 250 Hz", "[0:a]highpass=f=250[a]"},
      {"two-pole 400 Hz", "[0:a]highpass=f=400[a]"},
      {"one-pole 500 Hz", "[0:a]highpass=f=500:p=1[a]"},
      {"one-pole 1 kHz", "[0:a]highpass=f=1000:p=1[a]"},
      {"hum 60 Hz, 0.6 of the swing", "[0:a]aeval='val(0)+0.15*sin(2*PI*60*t)|val(1)':c=same[a]"},
      {"hum 50 Hz and harmonics, the whole swing",
       "[0:a]aeval='val(0)+0.2*sin(2*PI*50*t)+0.05*sin(2*PI*150*t)+0.03*sin(2*PI*250*t)|val(1)':c=same[a]"},
      {"near-silent channel 1, train on 2",
       "anoisesrc=a=0.00006:c=white:r=48000:d=4[n];[0:a]pan=mono|c0=c0[t];[n][t]amerge=inputs=2[a]"},
      {"wind on channel 1, train on 2",
       "anoisesrc=a=0.4:c=brown:r=48000:d=4:seed=7[n];[0:a]pan=mono|c0=c0[t];[n][t]amerge=inputs=2[a]"},
  };
  for (const Chain& c : chains) {
    for (const std::string codec : {"pcm_s16le", "aac"}) {
      const std::string what = std::string(c.name) + ", " + codec;
      const std::string copy = dir.file(codec == "aac" ? "copy.mp4" : "copy.mkv");
      std::remove(copy.c_str());
      fixture::ffmpeg("-i " + quote(flight) + " -filter_complex " + quote(c.filter) +
                      " -map 0:v -map '[a]' -c:v " + (codec == "aac" ? "libx264 -preset ultrafast" : "copy") +
                      " -c:a " + codec + (codec == "aac" ? " -b:a 128k" : "") + " " + quote(copy));
      const clitest::Outcome o = clitest::in_folder("telemetry " + quote(copy), dir);
      ASSERT_EQ(o.exit_code, 0) << what << "\n" << o.err;
      const std::map<int, Row> got = read_csv(o.out);
      std::set<int> differ;
      std::vector<int> errors;
      for (const auto& [n, w] : want) {
        const auto g = got.find(n);
        if (g == got.end() || g->second.channel_count != w.channel_count) {
          differ.insert(n);
          continue;
        }
        for (size_t k = 0; k < w.values.size(); ++k) errors.push_back(std::abs(g->second.values[k] - w.values[k]));
      }
      std::sort(errors.begin(), errors.end());
      const int p999 = errors.empty() ? 0 : errors[std::min(errors.size() - 1, errors.size() * 999 / 1000)];
      std::printf("%-42s %-9s: %zu of %zu frames of another count, width error p99.9 %d us\n", c.name, codec.c_str(),
                  differ.size(), want.size(), p999);
      EXPECT_LE(p999, 25) << what;
      if (differ.empty()) {
        EXPECT_NE(o.err.find("pulse train decoded on all"), std::string::npos) << what << "\n" << o.err;
      } else {
        // Beyond repair there: every such frame is named, none reported as decoded.
        const std::set<int> named = named_frames(o.err);
        for (int n : differ) EXPECT_TRUE(named.count(n)) << what << ": frame " << n << " reported as decoded\n" << o.err;
      }
    }
  }
}

}  // namespace
