// What `quorvane inspect` found, and its two shapes: a short text table for
// a pilot and a JSON document for scripts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "signal/servo_ranges.h"

namespace cli {

struct ChannelInspection {
  int stream = 0;   // among the audio streams, from 0
  int channel = 1;  // from 1
  bool pulse_train = false;
  std::optional<double> level_dbfs;  // peak to peak against full scale; none for digital silence
  // Meaningful with a pulse train only:
  int servo_channels = 0;
  double frame_period_ms = 0;
  std::string polarity;  // "positive": pulses go up from the resting level; "negative": down
  int decoded_frames = 0;
  int analysed_frames = 0;  // every frame but those before the first full audio window
  // The frames that did not decode with the train's structure, and whether
  // they are more than the small share warned about.
  std::vector<sig::FrameStretch> undecoded;
  bool warn = false;
  // The chosen channel only:
  std::vector<sig::ServoRange> servos;
  int agreeing_frames = 0;
};

struct Inspection {
  std::string input;
  int video_frames = 0;
  std::vector<ChannelInspection> audio;
  int chosen = -1;  // index into audio; -1 when no channel carries a train

  const ChannelInspection* chosen_channel() const {
    return chosen >= 0 && chosen < static_cast<int>(audio.size()) ? &audio[static_cast<size_t>(chosen)] : nullptr;
  }
};

std::string inspection_json(const Inspection& report);
std::string inspection_table(const Inspection& report);

}  // namespace cli
