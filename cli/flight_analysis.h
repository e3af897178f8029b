// One reading of an input's audio, shared by inspect and report: every
// channel of every audio stream surveyed, the channels with a train decoded
// frame by frame (inspect_audio.h), and for the channel the renders would
// read, its servo ranges and every frame's decode.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/frame_timeline.h"
#include "cli/flight_tone.h"
#include "cli/inspect_report.h"
#include "filter/host_interface.h"
#include "signal/frame_outcomes.h"
#include "signal/servo_ranges.h"
#include "signal/train_detect.h"

namespace cli {

struct FlightAnalysis {
  Inspection inspection;
  VideoInfo vi{};
  base::FrameTimeline timeline;  // the input's frames at their own times
  // The chosen channel's train as its survey saw it, and its frames
  // first_frame .. num_frames - 1 in order (those the module analyses: from
  // its pulse window's lead on; empty without a chosen channel).
  sig::TrainEvidence train;
  int first_frame = 1;
  int train_windows = 0;  // of the survey's windows, those it decoded on
  int survey_windows = 0;
  std::vector<sig::FrameDecode> frames;
  // When asked for: the first channel, in stream and channel order, that
  // carries a steady tone and no train, with its Doppler readout.
  int tone_stream = -1;
  ToneFindings tone_found;
  std::optional<FlightTone> tone;  // read_flight_tone(tone_found, ...), when the caller makes it
};

// Frames decoded from frame `first` on, tallied by the one rule of a decoded frame.
sig::DecodeTally decode_tally(std::span<const sig::FrameDecode> frames, int32_t first, int32_t train_channels);

// `shown` names the input in what is reported (standard input is spooled to
// a file at `path`). Throws MediaError for what cannot be read.
FlightAnalysis analyse_flight(const std::string& path, const std::string& shown, bool find_tone = false);

// The starting gauge file `inspect --write-config` writes from the chosen
// channel's ranges; none when no channel has them.
std::optional<std::string> starting_gauge_text(const Inspection& report);

}  // namespace cli
