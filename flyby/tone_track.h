// The strongest tonal component of every window of a signal, and beside it
// the note it belongs to: where a peak stands at half (a third, ...) of the
// strongest one's frequency, the strongest is an overtone and the lowest
// such peak is the fundamental. Each window also measures the note's first
// few harmonics, so that a pass can follow whichever is strongest there.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "flyby/short_time_spectrum.h"

namespace flyby {

constexpr int kMaxHarmonic = 8;

// One peak: its frequency between bins by interpolation, and its power over
// the noise floor around it (the median power of its third of an octave).
struct Peak {
  double hz = 0.0;  // 0: no peak
  double snr_db = 0.0;
  double power_db = 0.0;
};

struct TrackPoint {
  double time_s = 0.0;  // the window's middle
  Peak strongest;
  int strongest_harmonic = 1;  // which harmonic of the note the strongest peak is
  double note_hz = 0.0;        // the fundamental: strongest.hz / strongest_harmonic
  // harmonic[k - 1]: the peak nearest k × note_hz (within 3 %), or none.
  std::array<Peak, kMaxHarmonic> harmonic{};
};

struct TrackBand {
  double min_hz = 40.0;
  double max_hz = 20000.0;  // and never above 0.45 of the rate
};

struct ToneTrack {
  SpectrumShape shape;
  std::vector<TrackPoint> points;  // one a window, in time order
};

// A peak this far over the floor counts as a tone (the strongest of a few
// thousand bins of white noise stands about 11 dB over their median).
constexpr double kToneSnrDb = 13.0;

// Tracks `samples` (mono, any scale) at `rate`; point times count from
// `first_time_s`, the time of the first sample.
ToneTrack track_tone(std::span<const float> samples, int rate, double first_time_s, const TrackBand& band = {});

}  // namespace flyby
