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

// The least swing between a train's two levels, in the samples' own scale:
// a channel of a few steps of noise shows two levels too, and the decoder
// reads its bumps as pulses.
constexpr int32_t kMinTrainSwing = 8;

struct ChannelReport {
  int32_t stream = 0;   // among the file's audio streams, from 0
  int32_t channel = 0;  // from 1
  int32_t windows = 0;  // looked at
  int32_t windows_with_train = 0;
  // Windows where the module's decoder reads a frame of the train's own
  // structure (frame_outcomes.h), from the samples as the conditioning
  // gives them a flat baseline.
  int32_t windows_decoded = 0;
  // One detector: the train's shape shows, it is more than a few steps of
  // noise, and the decoder reads it.
  bool has_train() const {
    return windows_with_train > 0 && windows_decoded > 0 && swing() >= kMinTrainSwing;
  }
  double decoded_share() const { return windows > 0 ? static_cast<double>(windows_decoded) / windows : 0.0; }
  // The train as most windows saw it: channel count the most common one, the
  // period and pulse length their medians, polarity and levels those of the
  // window with the widest swing. Meaningful when has_train().
  TrainEvidence train;
  int32_t peak_to_peak() const { return train.max - train.min; }
  int32_t swing() const { return train.high - train.low; }
};

// Where window k of a plan starts (k from 0); windows of a clip shorter than
// one window all start at 0.
int64_t survey_window_start(const SurveyPlan& plan, int32_t k);

ChannelReport survey_channel(const SampleReader& read, const SurveyPlan& plan, int32_t stream, int32_t channel);

// The report whose channel carries the train best, by its evidence: the
// share of windows that decode with the train's structure, then the swing;
// the earlier of two alike. Null when none carries a train.
const ChannelReport* choose_train(const std::vector<ChannelReport>& reports);

}  // namespace sig
