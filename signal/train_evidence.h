// The step of train detection after the passages are known, shared with the
// conditioning, which measures the same passages for its own use.
#pragma once

#include <vector>

#include "signal/train_detect.h"
#include "signal/transitions.h"
#include "signal/two_levels.h"

namespace sig {

// t: the real passages (real_transitions). Fills every field; `found` needs
// two complete frames of one count, as find_pulse_train says.
TrainEvidence train_evidence(const TwoLevels& lv, const std::vector<Transition>& t, int32_t rate);

}  // namespace sig
