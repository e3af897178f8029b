// Which channel of which audio stream carries a pulse train: windows spread
// over the whole clip, each looked at with find_pulse_train. The caller
// reads the samples (from a file, a clip, a buffer); this only decides.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "signal/train_detect.h"

namespace sig {

// Fills `out` with one channel's samples from sample frame `start` on, as the
// decoder reads them (16-bit signed, or 8-bit unsigned minus 128); silence
// past the end.
using SampleReader = std::function<void(int64_t start, std::span<int32_t> out)>;

struct SurveyPlan {
  int64_t total_samples = 0;  // sample frames in the clip
  int32_t rate = 0;           // samples per second, positive
  int32_t windows = 12;       // spread evenly over the clip
  double window_ms = 150.0;   // several pulse frames of any transmitter
};

struct ChannelReport {
  int32_t stream = 0;   // among the file's audio streams, from 0
  int32_t channel = 0;  // from 1
  int32_t windows = 0;  // looked at
  int32_t windows_with_train = 0;
  bool has_train() const { return windows_with_train > 0; }
  // The train as most windows saw it: channel count the most common one, the
  // period and pulse length their medians, polarity and levels those of the
  // window with the widest swing. Meaningful when has_train().
  TrainEvidence train;
  int32_t peak_to_peak() const { return train.max - train.min; }
};

// Where window k of a plan starts (k from 0); windows of a clip shorter than
// one window all start at 0.
int64_t survey_window_start(const SurveyPlan& plan, int32_t k);

ChannelReport survey_channel(const SampleReader& read, const SurveyPlan& plan, int32_t stream, int32_t channel);

// The first report that carries a train, in the order given; null for none.
const ChannelReport* first_train(const std::vector<ChannelReport>& reports);

}  // namespace sig
