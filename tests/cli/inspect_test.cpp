// quorvane inspect on synthetic flights whose every width is known, and on
// lossy and glitched copies of them: the train's count, period, polarity and
// channel, and each servo's range over the clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "tests/cli/command_runner.h"
#include "synth/pulse_train.h"

namespace {

using fixture::quote;
using fixture::TempDir;
using nlohmann::json;

constexpr int kFrames = 75, kFps = 25, kRate = 48000;

struct Range {
  int min, median, max;
};

// What the decoder reads on every analysed frame (the frame before and the
// frame itself), straight from the train's own widths.
std::vector<Range> written_ranges(const synth::PulseTrainParams& params) {
  const synth::PulseTrain train(params);
  const int spf = kRate / kFps;
  std::vector<std::vector<int>> offsets(static_cast<size_t>(params.channels));
  for (int n = 1; n < kFrames; ++n) {
    const double from_us = (n - 1) * spf * 1e6 / kRate;
    const int64_t f = train.decoded_frame(from_us, from_us + 2 * spf * 1e6 / kRate);
    if (f < 0) continue;
    for (int k = 1; k <= params.channels; ++k) offsets[static_cast<size_t>(k - 1)].push_back(train.width_us(f, k) - 1520);
  }
  std::vector<Range> ranges;
  for (std::vector<int>& v : offsets) {
    std::sort(v.begin(), v.end());
    ranges.push_back({v.front(), v[(v.size() - 1) / 2], v.back()});
  }
  return ranges;
}

json inspect(const std::string& path) {
  std::string out;
  const int rc = fixture::run(std::string(QV_COMMAND_PATH) + " inspect --json " + quote(path), &out);
  EXPECT_EQ(rc, 0) << out;
  return json::parse(out);
}

// The flight's stereo audio with its channels swapped and the pulse train
// inverted, or glitched, written back beside the same pictures.
std::vector<int16_t> read_s16(const std::string& path) {
  const std::vector<uint8_t> bytes = fixture::decode_audio(path, "s16le");
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

void write_with_audio(const std::string& pictures, const std::vector<int16_t>& stereo, const std::string& path,
                      const std::string& codec, const TempDir& dir) {
  const std::string raw = dir.file("audio.raw");
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(stereo.data()),
                                             static_cast<std::streamsize>(stereo.size() * 2));
  fixture::ffmpeg("-i " + quote(pictures) + " -f s16le -ar 48000 -ac 2 -i " + quote(raw) +
                  " -map 0:v -map 1:a -c:v copy -c:a " + codec + " " + quote(path));
  std::remove(raw.c_str());
}

void expect_train(const json& doc, int stream, int channel, const char* polarity, const std::vector<Range>& want,
                  int tolerance_us, const std::string& what, int median_tolerance_us = -1, int glitches = 0) {
  if (median_tolerance_us < 0) median_tolerance_us = tolerance_us;
  ASSERT_TRUE(doc["chosen"].is_object()) << what << "\n" << doc.dump(1);
  EXPECT_EQ(doc["chosen"]["stream"], stream) << what;
  EXPECT_EQ(doc["chosen"]["channel"], channel) << what;
  EXPECT_EQ(doc["video_frames"], kFrames) << what;
  for (const json& a : doc["audio"]) {
    const bool chosen = a["stream"] == stream && a["channel"] == channel;
    EXPECT_EQ(a["pulse_train"], chosen) << what << ": " << a.dump();
    if (!chosen) continue;
    EXPECT_EQ(a["servo_channels"], 8) << what;
    EXPECT_NEAR(a["frame_period_ms"].get<double>(), 22.5, 0.05) << what;
    EXPECT_EQ(a["polarity"], polarity) << what;
    EXPECT_NEAR(a["level_dbfs"].get<double>(), -12.0, 1.0) << what;  // peaks at a quarter of full scale
    EXPECT_GE(a["decoded_frames"].get<int>(), kFrames - 2 - glitches) << what;
    ASSERT_EQ(a["servos"].size(), want.size()) << what;
    for (size_t k = 0; k < want.size(); ++k) {
      const json& s = a["servos"][k];
      EXPECT_EQ(s["channel"], k + 1);
      EXPECT_NEAR(s["min"].get<int>(), want[k].min, tolerance_us) << what << ": servo " << k + 1;
      EXPECT_NEAR(s["median"].get<int>(), want[k].median, median_tolerance_us) << what << ": servo " << k + 1;
      EXPECT_NEAR(s["max"].get<int>(), want[k].max, tolerance_us) << what << ": servo " << k + 1;
    }
  }
}

TEST(Inspect, FindsTheTrainAndEveryServosRange) {
  TempDir dir;
  const std::string synth = std::string(QV_COMMAND_PATH) + " synth --quiet --seconds 3 --size 64x48 --fps 25 --tone 1000 ";
  // Every stick sweeping: the ranges are those of the widths written.
  const std::string flight = dir.file("flight.mkv");
  ASSERT_EQ(fixture::run(synth + "--video-codec ffv1 -o " + quote(flight)), 0);
  synth::PulseTrainParams params;  // what quorvane synth writes by default
  expect_train(inspect(flight), 0, 1, "positive", written_ranges(params), 2, "lossless");

  // After the codecs cameras and phones use. A codec's delay moves the audio
  // against the frames, so the sticks hold still here: each range is then
  // the one width written, and its ends show how far the decode of single
  // frames strays after the codec.
  const std::string still = dir.file("still.mkv");
  const std::string widths = "--widths 1000,1250,1520,1800,2000,1100,1650,1900 ";
  ASSERT_EQ(fixture::run(synth + widths + "--video-codec ffv1 -o " + quote(still)), 0);
  params.fixed_widths = {1000, 1250, 1520, 1800, 2000, 1100, 1650, 1900};
  const std::vector<Range> want = written_ranges(params);
  // Each row allows a few µs more than its copy strays today (ends, median):
  // AAC 128k 3 and 3, MP3 128k 5 and 5, Opus 96k 2 and 2, AAC 96k 5 and 5.
  struct Copy {
    const char* name;
    const char* codec;
    int ends_us, median_us;
  };
  for (const Copy& c : {Copy{"aac.mkv", "aac -b:a 128k", 6, 6}, Copy{"mp3.mkv", "libmp3lame -b:a 128k", 8, 7},
                        Copy{"opus.mkv", "libopus -b:a 96k", 5, 3}, Copy{"aac96.mkv", "aac -b:a 96k", 8, 8}}) {
    const std::string copy = dir.file(c.name);
    fixture::ffmpeg("-i " + quote(still) + " -c:v copy -c:a " + c.codec + " " + quote(copy));
    expect_train(inspect(copy), 0, 1, "positive", want, c.ends_us, c.name, c.median_us);
  }

  // Inverted, on the second channel, beside the tone, through AAC.
  const std::string inverted = dir.file("inverted.mkv");
  ASSERT_EQ(fixture::run(synth + widths + "--invert --video-codec ffv1 -o " + quote(inverted)), 0);
  std::vector<int16_t> s = read_s16(inverted);
  for (size_t i = 0; i + 1 < s.size(); i += 2) std::swap(s[i], s[i + 1]);
  const std::string second = dir.file("second.mkv");
  write_with_audio(inverted, s, second, "aac -b:a 128k", dir);
  params.inverted = true;
  expect_train(inspect(second), 0, 2, "negative", written_ranges(params), 5, "inverted on channel 2, aac", 6);  // 1 and 2 today

  // In the second audio stream, after a stream of tone alone.
  const std::string streams = dir.file("streams.mkv");
  fixture::ffmpeg("-i " + quote(still) + " -f lavfi -i sine=frequency=700:sample_rate=48000:duration=3 -map 0:v -map 1:a "
                  "-map 0:a -c:v copy -c:a pcm_s16le " + quote(streams));
  params.inverted = false;
  const json doc = inspect(streams);
  expect_train(doc, 1, 1, "positive", written_ranges(params), 2, "second stream");
  ASSERT_EQ(doc["audio"].size(), 3u);  // the tone's one channel, then the flight's two
  EXPECT_EQ(doc["audio"][0]["stream"], 0);
  EXPECT_EQ(doc["audio"][2]["stream"], 1);
  EXPECT_EQ(doc["audio"][2]["channel"], 2);
}

// Glitch frames: an extra pulse in a sync gap (a channel too many) and a
// pulse that vanished (two channels read as one). Neither sets a range.
TEST(Inspect, GlitchFramesSetNoRange) {
  TempDir dir;
  const std::string flight = dir.file("flight.mkv");
  ASSERT_EQ(fixture::run(std::string(QV_COMMAND_PATH) + " synth --quiet --seconds 3 --size 64x48 --fps 25 "
                                                         "--video-codec ffv1 -o " + quote(flight)),
            0);
  const synth::PulseTrainParams params;
  const synth::PulseTrain train(params);
  std::vector<int16_t> s = read_s16(flight);
  const int spf = kRate / kFps;
  auto sample = [](double us) { return static_cast<size_t>(us * kRate / 1e6); };
  auto set_level = [&](double from_us, double to_us, int16_t v) {
    for (size_t i = sample(from_us); i < sample(to_us); ++i) s[2 * i] = v;
  };
  const int16_t high = s[2 * sample(train.rising_edge_us(0, 0) + 100)];
  const int16_t low = s[2 * sample(train.rising_edge_us(0, 0) - 100)];
  for (int n : {20, 45}) {
    const double from_us = (n - 1) * spf * 1e6 / kRate;
    const int64_t f = train.decoded_frame(from_us, from_us + 2 * spf * 1e6 / kRate);
    ASSERT_GE(f, 0);
    const double last = train.rising_edge_us(f, params.channels);
    set_level(last + 1500, last + 1500 + params.pulse_us, high);
  }
  for (int n : {30, 60}) {
    const double from_us = (n - 1) * spf * 1e6 / kRate;
    const int64_t f = train.decoded_frame(from_us, from_us + 2 * spf * 1e6 / kRate);
    ASSERT_GE(f, 0);
    const double edge = train.rising_edge_us(f, 3);
    set_level(edge - 50, edge + params.pulse_us + 50, low);
  }
  const std::string glitched = dir.file("glitched.mkv");
  write_with_audio(flight, s, glitched, "pcm_s16le", dir);
  // The renders' own decode shows the glitches on exactly those frames.
  std::string csv;
  ASSERT_EQ(fixture::run(std::string(QV_COMMAND_PATH) + " telemetry --quiet " + quote(glitched), &csv), 0);
  const std::vector<Range> want = written_ranges(params);
  std::istringstream rows(csv);
  std::string row;
  std::getline(rows, row);
  std::vector<int> glitches;
  while (std::getline(rows, row)) {
    std::vector<std::string> cells;
    std::istringstream split(row);
    for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
    if (cells.size() < 3 || cells[2].empty()) continue;  // frame,time,channel_count,...
    bool odd = cells[2] != "8";
    for (size_t k = 0; k < want.size() && !odd; ++k) {
      const int v = std::stoi(cells[k + 3]);
      odd = v < want[k].min - 2 || v > want[k].max + 2;
    }
    if (odd) glitches.push_back(std::stoi(cells[0]));
  }
  EXPECT_EQ(glitches, (std::vector<int>{20, 30, 45, 60}));
  const json doc = inspect(glitched);
  // The frames the rule of a decoded frame turns away, by name.
  EXPECT_EQ(doc["audio"][0]["undecoded_frames"], json::parse("[[20, 20], [30, 30], [45, 45], [60, 60]]"));
  // The median is taken without the glitch frames and their neighbours, so
  // it moves a little on sweeping sticks; the ends do not.
  expect_train(doc, 0, 1, "positive", want, 2, "glitched", 25, 4);
}

}  // namespace

namespace {

// The pilot's way: inspect writes a starting file, the pilot names the
// surfaces and gives their deflections, gauges draws it. The frames are those
// of the --surface command with the same numbers. The input's name, not UTF-8
// and over two lines, is no trouble to the file.
TEST(Inspect, RoundTripThroughTheGaugeFile) {
  TempDir dir;
  const std::string flight = dir.file("caf\xE9\nflight.mkv");
  ASSERT_EQ(fixture::run(std::string(QV_COMMAND_PATH) + " synth --quiet --seconds 1 --size 160x120 --fps 25 "
                                                         "--video-codec ffv1 -o " + quote(flight)),
            0);
  const std::string start = dir.file("start.toml");
  std::string out;
  ASSERT_EQ(fixture::run(std::string(QV_COMMAND_PATH) + " inspect " + quote(flight) + " --write-config " +
                             quote(start) + " 2>&1",
                         &out),
            0)
      << out;
  std::ifstream in(start);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Pick {
    int servo;
    const char* name;
    int cup, cdown;
  };
  const std::vector<Pick> picks = {{1, "left_aileron", -25, 25}, {2, "elevator", -20, 30}, {4, "rudder", -35, 35}};
  for (const Pick& p : picks) text = clitest::fill_in_surface(text, p.servo, p.name, p.cup, p.cdown);
  const std::string filled = dir.file("filled.toml");
  std::ofstream(filled) << text;

  // The same numbers as --surface options, from what inspect measured.
  const json doc = inspect(flight);
  std::string options;
  for (const Pick& p : picks) {
    const json& s = doc["audio"][0]["servos"][static_cast<size_t>(p.servo - 1)];
    options += " --surface " + std::string(p.name) + "=" + std::to_string(p.servo) + "," +
               std::to_string(s["median"].get<int>()) + "," + std::to_string(p.cup) + "," + std::to_string(p.cdown) +
               "," + std::to_string(s["min"].get<int>()) + "," + std::to_string(s["max"].get<int>());
  }
  const std::string a = dir.file("config.mkv"), b = dir.file("options.mkv");
  const std::string gauges = "gauges --quiet --video-codec ffv1 " + quote(flight) + " -o ";
  clitest::Outcome by_file = clitest::quorvane(gauges + quote(a) + " --config " + quote(filled), dir);
  ASSERT_EQ(by_file.exit_code, 0) << by_file.err;
  clitest::Outcome by_options = clitest::quorvane(gauges + quote(b) + options, dir);
  ASSERT_EQ(by_options.exit_code, 0) << by_options.err;
  const std::vector<uint8_t> frames = fixture::decode_bgr0(a);
  EXPECT_TRUE(frames == fixture::decode_bgr0(b)) << options;
  EXPECT_FALSE(frames == fixture::decode_bgr0(flight)) << "nothing drawn: the comparison proves little";
}

}  // namespace
