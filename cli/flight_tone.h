// A flight's tone, from the samples the analysis kept of its channel
// (inspect_audio.h): the fly-by analysis of its passes (flyby/), and the
// Doppler readout frame by frame, as the module's Doppler function finds it
// with the reference the fly-by gives (the note at rest of the pass nearest
// the middle, as --ref-hz auto takes it), or the survey's strongest bin where
// there is no pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/inspect_audio.h"
#include "filter/host_interface.h"
#include "flyby/flyby_analysis.h"

namespace cli {

struct FlightTone {
  int stream = 0;
  int channel = 1;
  double ref_hz = 0;
  std::string reference;  // where ref_hz came from, for a pilot
  int32_t fft_exp = 0;
  int32_t ref_bin = 0;
  int rate = 0;
  // Every frame of `vi`, frame 0 first; the reference bin before the
  // window's lead. Empty when no bin of the transform stands near the note.
  std::vector<int32_t> peak;
  flyby::FlybyAnalysis flyby;
};

// `vi`: the clip the module reads (its frames and rate); `threads` as
// inspect_stream takes them. The transform is about a sixth of a second of
// samples: a bin is a few m/s at a kHz note, and a pass's sweep still shows.
FlightTone read_flight_tone(const ToneFindings& found, int stream, const VideoInfo& vi, int threads);

}  // namespace cli
