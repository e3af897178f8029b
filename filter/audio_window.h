// The filter's audio window: the audio of the frames up to and including
// frame n, long enough for the mode's analysis, and the checks on the clip
// that it needs. The filter and the telemetry command size it here, so both
// read the same samples for the same frame.
#pragma once

#include <cstdint>

#include "base/window_samples.h"
#include "filter/host_interface.h"

namespace filter {

struct AudioWindow {
  int32_t len = 0;                 // sample frames
  int32_t lead = 0;                // frames before n whose audio it holds
  int32_t sample_frame_bytes = 0;  // all channels of one sample frame

  // First sample frame of frame n's window, for n >= lead: where frame
  // n - lead's audio starts.
  int64_t start(int32_t n, const VideoInfo& vi) const;
  // One audio channel of a window held in `bytes`, of vi's sample type (8-bit
  // unsigned or 16-bit, after the conversion).
  base::WindowSamples samples(const uint8_t* bytes, const VideoInfo& vi, int32_t channel = 0) const;
  size_t bytes() const { return static_cast<size_t>(sample_frame_bytes) * static_cast<size_t>(len); }
};

// The clip checks that come before the text overlay's: RGB32 video, audio
// of a known sample type, a valid frame rate. `source` is the clip as the
// script gave it, `vi` the one the filter reads (converted to 16-bit where
// its type is not 8- or 16-bit). Fails through env->ThrowError.
void check_clip(const VideoInfo& source, const VideoInfo& vi, IScriptEnvironment* env);

// The mode's checks (Doppler: the exponent, a sample per frame) and the
// window's size, in 64 bits so that an absurd rate is caught, not wrapped.
// Fails through env->ThrowError.
AudioWindow size_window(const VideoInfo& vi, bool doppler, int32_t fft_exponent, IScriptEnvironment* env);

}  // namespace filter
