// The widths a pulse train carries, as CSV, to hold against what a decoder
// made of them: one line per pulse frame, widths in whole microseconds.
//   pulse_frame,start_us,ch1,...,chN
#pragma once

#include <ostream>

#include "synth/pulse_train.h"

namespace synth {

// Every pulse frame that starts before until_us; start_us is the time of the
// frame's first edge from the start of the audio, to the microsecond.
void write_widths_csv(std::ostream& out, const PulseTrain& train, double until_us);

}  // namespace synth
