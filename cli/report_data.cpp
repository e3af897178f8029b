/*
 * Turns a finished FlightAnalysis into the two texts handed to the report page: a CSV with a row
 * per input frame and a JSON summary. Both find a frame's time and decode through frame_time() and
 * frame_decode(), so rows, tallies and failed stretches share the input's frame numbers even when
 * the analysis ran on a constant-rate grid. The analysis is read and never changed, and no state
 * is kept between calls. A tone has to be stored in it beforehand, or the CSV lacks its columns
 * and the summary holds null for it.
 */
#include "cli/report_data.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/audio_choice.h"
#include "doppler/speed_readout.h"
#include "flyby/doppler_curve.h"
#include "telemetry/channel_table.h"

namespace cli {

namespace {

using nlohmann::ordered_json;

// A whole rate is written as an integer, another with three decimals: 30000/1001 gives "29.970".
std::string fps_text(const VideoInfo& vi) {
  if (vi.fps_denominator == 1) return std::to_string(vi.fps_numerator);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(vi.fps_numerator) / vi.fps_denominator);
  return text;
}

// per_unit is the number of steps in one unit: 100 keeps two decimals, so 12.347 becomes 12.35,
// and 1 rounds to a whole number.
double rounded(double v, double per_unit) { return std::round(v * per_unit) / per_unit; }

// c must be an element of f.inspection.audio itself: the loop leaves it out by address, and a copy
// would be counted as one more channel.
std::string why_chosen(const FlightAnalysis& f, const ChannelInspection& c) {
  std::string text = "the pulse train decoded on " + std::to_string(f.train_windows) + " of " +
                     std::to_string(f.survey_windows) + " stretches spread over the flight";
  int others = 0;
  for (const ChannelInspection& a : f.inspection.audio)
    if (a.pulse_train && &a != &c) ++others;
  if (others)
    text += "; of the " + std::to_string(others + 1) +
            " channels that carry one, it decodes on the most stretches (then: the widest swing)";
  return text + ". The renders read it unless --audio-stream and --audio-channel choose another";
}

// Value and sigma are rounded to the same step.
ordered_json estimate(const flyby::Estimate& e, double per_unit) {
  return {{"value", rounded(e.value, per_unit)}, {"sigma", rounded(e.sigma, per_unit)}};
}

// The tone: where it is, the readout's reference, and each pass with the
// points fitted and the fitted curve, in the readout's bins.
ordered_json tone_json(const FlightTone& t) {
  // Bins per Hz, the inverse of a bin's width: 4096 points at 44100 Hz give about 0.0929, so 1000
  // Hz lies at bin 92.88. Points and curve are both scaled by it and share one axis.
  const double per_hz = static_cast<double>(int64_t{1} << t.fft_exp) / t.rate;
  ordered_json doc;
  doc["stream"] = t.stream;
  doc["channel"] = t.channel;
  doc["ref_hz"] = rounded(t.ref_hz, 100);
  doc["reference"] = t.reference;
  doc["ref_bin"] = t.ref_bin;
  doc["fft_exp"] = t.fft_exp;
  // The same condition decides whether report_csv() writes the peak_bin and speed columns.
  doc["readout"] = !t.peak.empty();
  doc["passes"] = ordered_json::array();
  for (const flyby::PassReport& p : t.flyby.passes) {
    ordered_json pass;
    pass["harmonic"] = p.harmonic;
    pass["speed_ms"] = estimate(p.speed, 10);
    pass["f0_hz"] = estimate(p.f0, 100);
    pass["distance_m"] = estimate(p.distance, 10);
    pass["t0_s"] = estimate(p.t0, 1000);
    pass["heard_at_s"] = rounded(p.heard_at_s, 1000);
    pass["poor"] = p.poor;
    pass["poor_reason"] = p.poor_reason;
    ordered_json points = ordered_json::array(), curve = ordered_json::array();
    // Stops at the shorter of the two lists. A point beyond the end of the kept mask counts as
    // kept.
    for (size_t i = 0; i < p.t.size() && i < p.hz.size(); ++i) {
      const bool kept = i < p.fit.kept.size() ? static_cast<bool>(p.fit.kept[i]) : true;
      points.push_back({rounded(p.t[i], 1000), rounded(p.hz[i] * per_hz, 100), kept});
    }
    // Without a converged fit the points stand alone and the curve stays an empty array.
    if (!p.t.empty() && p.fit.converged) {
      const double from = p.t.front(), to = p.t.back();
      constexpr int kSteps = 240;
      // The bound is inclusive: 241 samples, with the first and last points' times both hit.
      for (int k = 0; k <= kSteps; ++k) {
        const double at = from + (to - from) * k / kSteps;
        curve.push_back({rounded(at, 1000), rounded(flyby::heard_hz(p.fit.geometry, t.flyby.speed_of_sound, at) * per_hz, 100)});
      }
    }
    pass["points"] = std::move(points);
    pass["curve"] = std::move(curve);
    doc["passes"].push_back(std::move(pass));
  }
  return doc;
}

}  // namespace

// Uses the timeline when it has a rate, else the clip's constant rate: frame 300 at 30000/1001 is
// 10.01 s. With neither rate the time is 0. The summary passes the frame count itself, one past
// the last frame, to get the duration.
double frame_time(const FlightAnalysis& flight, int n) {
  if (flight.timeline.fps_num() > 0) return flight.timeline.seconds(n);
  const VideoInfo& vi = flight.vi;
  return vi.fps_numerator > 0 ? static_cast<double>(n) * vi.fps_denominator / vi.fps_numerator : 0.0;
}

// The result points into flight.frames, so it lasts as long as that vector is left alone. The list
// starts at first_frame: with first_frame 100 and 50 entries, frames 100 to 149 have a decode and
// 150 gives null. The lower bound is tested first, so the index is never negative.
const sig::FrameDecode* frame_decode(const FlightAnalysis& flight, int n) {
  const int k = flight.timeline.variable() ? flight.timeline.grid_frame(n) : n;
  if (k < flight.first_frame || k - flight.first_frame >= static_cast<int>(flight.frames.size())) return nullptr;
  return &flight.frames[static_cast<size_t>(k - flight.first_frame)];
}

namespace {

// Chooses between timeline and clip by the same test as frame_time(), so count and times come from
// one place. A negative clip count becomes 0.
int input_frames(const FlightAnalysis& flight) {
  return flight.timeline.fps_num() > 0 ? flight.timeline.frames() : std::max(flight.vi.num_frames, 0);
}

}  // namespace

// Frames go in under their input number, not their grid number, and those without a decode are
// left out, so they count neither as analysed nor as failed. Each call walks the whole input
// again.
sig::DecodeTally decode_tally(const FlightAnalysis& flight) {
  sig::DecodeTally tally(flight.train.channel_count);
  for (int n = 0; n < input_frames(flight); ++n)
    if (const sig::FrameDecode* d = frame_decode(flight, n)) tally.add(n, *d);
  return tally;
}

std::string report_csv(const FlightAnalysis& flight) {
  // A tone found but without peaks adds no columns; header and rows both go by this pointer.
  const FlightTone* tone = flight.tone && !flight.tone->peak.empty() ? &*flight.tone : nullptr;
  std::string out = "frame,time,channel_count";
  for (int k = 1; k <= telemetry::kMaxDecodedChannels; ++k) out += ",ch" + std::to_string(k);
  if (tone) out += ",peak_bin,speed";
  out += '\n';
  const int frames = input_frames(flight);
  out.reserve(static_cast<size_t>(frames) * 64);
  char cell[48];
  for (int n = 0; n < frames; ++n) {
    // The trailing comma opens the channel_count cell, which either branch below fills or leaves
    // empty.
    std::snprintf(cell, sizeof cell, "%d,%.6f,", n, frame_time(flight, n));
    out += cell;
    if (const sig::FrameDecode* decode = frame_decode(flight, n)) {
      const sig::FrameDecode& d = *decode;
      out += std::to_string(d.channel_count);
      for (int k = 1; k <= telemetry::kMaxDecodedChannels; ++k) {
        out += ',';
        // Channel values are indexed from 1. The comma is written regardless, so a frame with
        // fewer channels keeps its empty cells and later columns stay in place.
        if (k <= d.channel_count) out += std::to_string(d.value[static_cast<size_t>(k)]);
      }
    } else {
      // With ten channel columns, ten commas after the one already written leave channel_count and
      // all ten cells empty, so the row is as wide as a decoded one.
      out.append(telemetry::kMaxDecodedChannels, ',');
    }
    if (tone) {
      // Peaks are indexed by grid frame directly, without the first_frame offset the decodes have.
      const size_t f = static_cast<size_t>(flight.timeline.variable() ? flight.timeline.grid_frame(n) : n);
      out += ',';
      if (f < tone->peak.size())
        out += std::to_string(tone->peak[f]) + "," + std::to_string(doppler::doppler_speed(tone->ref_bin, tone->peak[f]));
      else
        out += ',';
    }
    out += '\n';
  }
  return out;
}

// content.flight must be set; it is dereferenced at once. Parts that do not apply are written as
// null or an empty array, so the top-level keys are the same for every input.
std::string report_summary_json(const ReportContent& content) {
  const FlightAnalysis& f = *content.flight;
  const Inspection& r = f.inspection;
  const VideoInfo& vi = f.vi;
  const ChannelInspection* chosen = r.chosen_channel();
  ordered_json doc;
  doc["input"] = r.input;
  doc["version"] = content.version;
  doc["video"] = {{"frames", input_frames(f)},
                  {"variable_rate", f.timeline.variable()},
                  {"width", vi.width},
                  {"height", vi.height},
                  {"fps_num", vi.fps_numerator},
                  {"fps_den", vi.fps_denominator},
                  {"fps_text", fps_text(vi)},
                  {"duration_s", frame_time(f, input_frames(f))}};
  doc["audio"] = ordered_json::array();
  for (const ChannelInspection& c : r.audio) {
    ordered_json a;
    a["stream"] = c.stream;
    a["channel"] = c.channel;
    // Told by address, so another channel with equal figures is not marked as well.
    a["chosen"] = &c == chosen;
    a["pulse_train"] = c.pulse_train;
    a["level_dbfs"] = c.level_dbfs ? ordered_json(rounded(*c.level_dbfs, 10)) : ordered_json(nullptr);
    // A channel without a train lacks these keys altogether.
    if (c.pulse_train) {
      a["servo_channels"] = c.servo_channels;
      a["frame_period_ms"] = rounded(c.frame_period_ms, 100);
      a["polarity"] = c.polarity;
      a["decoded_frames"] = c.decoded_frames;
      a["analysed_frames"] = c.analysed_frames;
    }
    doc["audio"].push_back(std::move(a));
  }
  const sig::DecodeTally tally = decode_tally(f);
  doc["failed"] = ordered_json::array();
  if (chosen) {
    doc["chosen"] = {{"stream", chosen->stream}, {"channel", chosen->channel}, {"why", why_chosen(f, *chosen)}};
    doc["train"] = {{"channels", f.train.channel_count},
                    {"frame_period_ms", rounded(f.train.frame_period_us / 1000.0, 100)},
                    {"pulse_us", rounded(f.train.pulse_us, 1)},
                    {"polarity", chosen->polarity}};
    const int analysed = tally.frames();
    // With no analysed frame the share is 0 instead of a division by zero, whose NaN the JSON
    // library would write as null.
    doc["decoded"] = {{"decoded", tally.decoded_frames()},
                      {"analysed", analysed},
                      {"share", analysed ? static_cast<double>(tally.decoded_frames()) / analysed : 0.0}};
    for (const sig::FrameStretch& s : tally.missing()) doc["failed"].push_back({s.first, s.last});
  } else {
    doc["chosen"] = nullptr;
    doc["train"] = nullptr;
    doc["decoded"] = nullptr;
  }
  doc["servos"] = ordered_json::array();
  if (chosen)
    for (const sig::ServoRange& s : chosen->servos)
      doc["servos"].push_back({{"channel", s.channel}, {"min", s.min}, {"median", s.median}, {"max", s.max}});
  doc["agreeing_frames"] = chosen ? chosen->agreeing_frames : 0;
  doc["warnings"] = content.warnings;
  doc["tone"] = f.tone ? tone_json(*f.tone) : ordered_json(nullptr);
  doc["thumbnails"] = ordered_json::array();
  for (const Thumbnail& t : content.thumbnails)
    doc["thumbnails"].push_back({{"frame", t.frame}, {"time", t.time}, {"jpeg", base64(t.jpeg)}});
  doc["thumbnails_note"] = content.thumbnails_note;
  doc["config"] = content.config ? ordered_json(*content.config) : ordered_json(nullptr);
  doc["csv_name"] = content.csv_name;
  // A file name need not be UTF-8; its other bytes become U+FFFD.
  const std::string text = doc.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  std::string safe;
  safe.reserve(text.size());
  // JSON has '<' nowhere but inside strings, so replacing each one keeps the document valid and a
  // parser reads the same text back.
  for (char c : text) {
    if (c == '<') safe += "\\u003c";
    else safe += c;
  }
  return safe;
}

// Three bytes become four digits of six bits each: 4D 61 6E splits into 19, 22, 5 and 46, "TWFu".
// The reserved size is exact, padding included.
std::string base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for fewer than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One or two bytes are left. The missing bits are zero and '=' fills the group to four: 4D alone
  // gives "TQ==", 4D 61 gives "TWE=".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t v = uint32_t{bytes[i]} << 16 | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += two ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace cli
