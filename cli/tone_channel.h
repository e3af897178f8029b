// Which channel carries Doppler's tone: a steady note stands far above the
// spectrum around it, window after window. A pulse train's spectrum has
// lines too (the harmonics of its frame rate), so a channel that carries the
// train is taken only when no other channel holds a tone.
#pragma once

#include <cstdint>
#include <span>

#include "signal/channel_survey.h"

namespace cli {

// The strongest bin's power over the median bin's, in dB, of a Hann-windowed
// transform of the samples' first 2^k (the most that fit, 4096 at most);
// 0 for silence or fewer than 256 samples.
double tone_prominence(std::span<const int32_t> samples);

// A channel holds a tone when the median of its windows' prominence reaches this.
constexpr double kToneProminenceDb = 30.0;

// The median prominence over the survey's windows of one channel.
double survey_tone(const sig::SampleReader& read, const sig::SurveyPlan& plan);

}  // namespace cli
