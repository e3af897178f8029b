/*
 * Turns a finished Inspection into text, either a JSON document or a table for reading, and
 * measures nothing itself. Both forms walk the audio channels in the order they are held, then
 * give the servo ranges of the one channel that chosen_channel() names. They return the text
 * instead of printing it, so the caller decides where it goes. What was not found is still stated:
 * as null or an empty array in the JSON, as words or dashes in the table.
 */
#include "cli/inspect_report.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/audio_choice.h"

namespace cli {

namespace {

// Shown as rounded, so that the document reads 22.5 rather than 22.4999.
double rounded(double v, double per_unit) { return std::round(v * per_unit) / per_unit; }

// The arguments pass through C varargs, so strings must be given as c_str() and each type must
// match its place in fmt.
std::string format(const char* fmt, auto... args) {
  char text[256];
  std::snprintf(text, sizeof text, fmt, args...);
  return text;
}

// "-12.3 dBFS" is ten characters, the width the table keeps for this column.
std::string level_text(const ChannelInspection& c) {
  return c.level_dbfs ? format("%.1f dBFS", *c.level_dbfs) : std::string("silent");
}

}  // namespace

std::string inspection_json(const Inspection& r) {
  using nlohmann::ordered_json;
  const ChannelInspection* chosen = r.chosen_channel();
  // The ordered type keeps keys as inserted, so the order of the assignments below is the order in
  // the document.
  ordered_json doc;
  doc["input"] = r.input;
  doc["video_frames"] = r.video_frames;
  doc["audio"] = ordered_json::array();
  for (const ChannelInspection& c : r.audio) {
    ordered_json a;
    a["stream"] = c.stream;
    a["channel"] = c.channel;
    a["pulse_train"] = c.pulse_train;
    // Channels without a train lack these keys altogether, so a reader of the document should test
    // pulse_train first.
    if (c.pulse_train) {
      a["servo_channels"] = c.servo_channels;
      a["frame_period_ms"] = rounded(c.frame_period_ms, 100);
      a["polarity"] = c.polarity;
    }
    // Kept to one decimal: -12.3456 becomes -12.3. The key is present for a silent channel too, as
    // null.
    a["level_dbfs"] = c.level_dbfs ? ordered_json(rounded(*c.level_dbfs, 10)) : ordered_json(nullptr);
    if (c.pulse_train) {
      a["decoded_frames"] = c.decoded_frames;
      // Set before the loop so that a train decoded throughout shows [] and not a missing key.
      // Both ends of a stretch are included: frame 40 alone is [40, 40].
      a["undecoded_frames"] = ordered_json::array();
      for (const sig::FrameStretch& u : c.undecoded) a["undecoded_frames"].push_back({u.first, u.last});
    }
    // Compared by address, so c must stay a reference into r.audio; a copy would not match and the
    // servos would be left out.
    if (&c == chosen) {
      a["servos"] = ordered_json::array();
      for (const sig::ServoRange& s : c.servos)
        a["servos"].push_back({{"channel", s.channel}, {"min", s.min}, {"median", s.median}, {"max", s.max}});
    }
    doc["audio"].push_back(std::move(a));
  }
  doc["chosen"] =
      chosen ? ordered_json{{"stream", chosen->stream}, {"channel", chosen->channel}} : ordered_json(nullptr);
  // A file name need not be UTF-8; its other bytes become U+FFFD.
  return doc.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

std::string inspection_table(const Inspection& r) {
  std::string out = format("%s: %d video frame%s\n", r.input.c_str(), r.video_frames, r.video_frames == 1 ? "" : "s");
  if (r.audio.empty()) return out + "no audio stream\n";
  // The column widths are repeated in the two row formats below and must change with them:
  // "period" takes ten places, eight for "22.50 ms" and two between columns.
  out += "stream  channel  train  servos  period    polarity  level       decoded on\n";
  for (const ChannelInspection& c : r.audio) {
    if (c.pulse_train)
      out += format("%-6d  %-7d  yes    %-6d  %5.2f ms  %-8s  %-10s  %d of %d analysed frames\n", c.stream,
                    c.channel, c.servo_channels, c.frame_period_ms, c.polarity.c_str(), level_text(c).c_str(),
                    c.decoded_frames, c.analysed_frames);
    else
      out += format("%-6d  %-7d  no     -       -         -         %s\n", c.stream, c.channel, level_text(c).c_str());
  }
  // Returns before the reference below is taken, which needs a chosen channel.
  if (!r.chosen_channel()) return out + "no pulse train: calibrate, gauges and telemetry would show no data\n";
  const ChannelInspection& c = *r.chosen_channel();
  out += format("\nchosen: stream %d, channel %d (what calibrate, gauges and telemetry read)\n", c.stream, c.channel);
  // The noun follows the number of frames, not of stretches: 40 to 40 is a "frame", while 40 to 52
  // is one stretch but "frames".
  if (!c.undecoded.empty())
    out += format("not decoded with the train's structure on %s %s\n",
                  c.undecoded.size() == 1 && c.undecoded[0].first == c.undecoded[0].last ? "frame" : "frames",
                  stretches_text(c.undecoded).c_str());
  // A train can be found and still leave no ranges, so this case is separate from the one without
  // a train.
  if (c.servos.empty()) return out + "no frame decoded in agreement with its neighbours: no ranges\n";
  out += format("offsets in us from 1520 us, over the %d frames whose decode agrees with their neighbours:\n",
                c.agreeing_frames);
  out += "servo     min  median     max\n";
  for (const sig::ServoRange& s : c.servos) out += format("%5d  %6d  %6d  %6d\n", s.channel, s.min, s.median, s.max);
  return out;
}

}  // namespace cli
