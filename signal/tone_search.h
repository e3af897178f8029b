// Whether a channel carries a steady tone (a motor's or a buzzer's whine,
// the Doppler readout's reference), and at what frequency: the power
// spectra of the survey's windows summed, and their strongest bin against
// the spectrum's median. The caller reads the samples; this only decides.
#pragma once

#include <cstdint>

#include "signal/channel_survey.h"

namespace sig {

// A tone stands this far above the median of the summed spectrum.
constexpr double kToneProminenceDb = 30.0;

struct ToneEvidence {
  bool found = false;
  double hz = 0;             // the strongest bin, refined between its neighbours
  double prominence_db = 0;  // its power against the spectrum's median
};

// Looks at the plan's windows (a transform of the largest power of two
// they hold, at least 256 samples); bins below 20 Hz are not searched.
ToneEvidence find_tone(const SampleReader& read, const SurveyPlan& plan);

}  // namespace sig
