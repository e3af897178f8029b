// inspect's two shapes: the JSON document with exactly its named fields, and
// the table.
#include "cli/inspect_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Builds the findings all three tests start from: a channel with a train, one with sound but no
// train, and one with no level at all. It is returned by value, so a test can alter its own copy.
cli::Inspection example() {
  cli::Inspection r;
  r.input = "flight \"one\".mp4";
  r.video_frames = 250;
  cli::ChannelInspection train;
  train.stream = 0;
  train.channel = 1;
  train.pulse_train = true;
  // More digits than either shape prints: -6.0206 must come out as -6.0 in both, and 22.49987
  // below as 22.5 in the JSON and 22.50 in the table.
  train.level_dbfs = -6.0206;
  train.servo_channels = 8;
  train.frame_period_ms = 22.49987;
  train.polarity = "positive";
  train.decoded_frames = 246;
  // First and last frame of each run, both included, so these are 2 + 1 = 3 frames, and 246
  // decoded + 3 = 249 analysed. The table shortens a run of one to "180"; the JSON keeps the pair.
  train.undecoded = {{100, 101}, {180, 180}};
  train.analysed_frames = 249;
  train.servos = {{1, -512, 3, 497}, {2, -20, 0, 20}};
  train.agreeing_frames = 247;
  cli::ChannelInspection voice;
  voice.stream = 0;
  voice.channel = 2;
  voice.level_dbfs = -12.04;
  // The level stays unset here, which must read as null in the JSON and "silent" in the table.
  cli::ChannelInspection silent;
  silent.stream = 1;
  silent.channel = 1;
  r.audio = {train, voice, silent};
  // An index into audio, not a channel number; -1 stands for no choice.
  r.chosen = 0;
  return r;
}

TEST(InspectReport, JsonHoldsTheNamedFields) {
  const cli::Inspection r = example();
  const nlohmann::json doc = nlohmann::json::parse(cli::inspection_json(r));
  // Compares whole documents, so an extra field fails as surely as a missing one.
  EXPECT_EQ(doc, nlohmann::json::parse(R"({
    "input": "flight \"one\".mp4", "video_frames": 250,
    "audio": [
      {"stream": 0, "channel": 1, "pulse_train": true, "servo_channels": 8, "frame_period_ms": 22.5,
       "polarity": "positive", "level_dbfs": -6.0, "decoded_frames": 246,
       "undecoded_frames": [[100, 101], [180, 180]],
       "servos": [{"channel": 1, "min": -512, "median": 3, "max": 497},
                  {"channel": 2, "min": -20, "median": 0, "max": 20}]},
      {"stream": 0, "channel": 2, "pulse_train": false, "level_dbfs": -12.0},
      {"stream": 1, "channel": 1, "pulse_train": false, "level_dbfs": null}],
    "chosen": {"stream": 0, "channel": 1}})"));
  // In the order the fields are named.
  const std::string text = cli::inspection_json(r);
  // Checked on the raw text because the parsed document sorts its keys and loses the written
  // order.
  EXPECT_LT(text.find("\"input\""), text.find("\"video_frames\""));
  EXPECT_LT(text.find("\"video_frames\""), text.find("\"audio\""));
  EXPECT_LT(text.find("\"servos\""), text.find("\"chosen\""));
}

TEST(InspectReport, JsonWithoutTrainChoosesNothing) {
  cli::Inspection r = example();
  // Removing the train moves the voice channel to index 0, so chosen has to be reset too.
  r.audio.erase(r.audio.begin());
  r.chosen = -1;
  const nlohmann::json doc = nlohmann::json::parse(cli::inspection_json(r));
  EXPECT_TRUE(doc["chosen"].is_null());
  for (const auto& a : doc["audio"]) EXPECT_FALSE(a.contains("servos"));
}

TEST(InspectReport, Table) {
  EXPECT_EQ(cli::inspection_table(example()),
            "flight \"one\".mp4: 250 video frames\n"
            "stream  channel  train  servos  period    polarity  level       decoded on\n"
            "0       1        yes    8       22.50 ms  positive  -6.0 dBFS   246 of 249 analysed frames\n"
            "0       2        no     -       -         -         -12.0 dBFS\n"
            "1       1        no     -       -         -         silent\n"
            "\n"
            "chosen: stream 0, channel 1 (what calibrate, gauges and telemetry read)\n"
            "not decoded with the train's structure on frames 100:101, 180\n"
            "offsets in us from 1520 us, over the 247 frames whose decode agrees with their neighbours:\n"
            "servo     min  median     max\n"
            "    1    -512       3     497\n"
            "    2     -20       0      20\n");
}

}  // namespace
