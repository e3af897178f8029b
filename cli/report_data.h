// What a flight report holds, as the page reads it: every frame as CSV (the
// columns of `telemetry`'s pulse CSV, and the tone's where there is one) and
// a summary document (JSON) of the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/flight_analysis.h"
#include "signal/frame_outcomes.h"

namespace cli {

struct Thumbnail {
  int frame = 0;
  double time = 0;  // seconds, the video's own
  std::vector<uint8_t> jpeg;
};

struct ReportContent {
  const FlightAnalysis* flight = nullptr;
  std::vector<std::string> warnings;  // as the renders would print them, without the prefix
  std::vector<Thumbnail> thumbnails;
  std::string thumbnails_note;
  std::optional<std::string> config;  // the gauge file `inspect --write-config` writes
  std::string csv_name;               // what the page's download is called
  std::string version;
};

// Input frame n's own time in seconds.
double frame_time(const FlightAnalysis& flight, int n);

// The decode the module makes for input frame n (that of the grid frame
// standing for it, for a variable frame rate); none for a frame not analysed.
const sig::FrameDecode* frame_decode(const FlightAnalysis& flight, int n);

// The input's frames with a decode, tallied by the one rule of a decoded
// frame (empty without a chosen channel).
sig::DecodeTally decode_tally(const FlightAnalysis& flight);

// A row for every video frame, frame 0 first: frame,time,channel_count,
// ch1..ch10 as telemetry writes them (the cells of an unanalysed frame
// empty), then peak_bin,speed with a tone.
std::string report_csv(const FlightAnalysis& flight);

// The summary as JSON, with '<' written as \u003c so that it can stand inside
// a <script> element whatever a file name holds.
std::string report_summary_json(const ReportContent& content);

std::string base64(const std::vector<uint8_t>& bytes);

}  // namespace cli
