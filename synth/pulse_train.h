// A servo pulse train as a radio transmitter sends it: every pulse frame is
// channels + 1 short marker pulses, the time between the starts of pulse k and
// pulse k + 1 carrying channel k's width, then a sync pause. Frames follow one
// another at a fixed period, so any stretch of audio can be made on its own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/pulse_train_limits.h"

namespace synth {

constexpr int32_t kMinWidthUs = 1000;
constexpr int32_t kMaxWidthUs = 2000;
constexpr int32_t kMaxPulseChannels = 16;  // more than a decoder reads, for its limits

struct PulseTrainParams {
  int32_t channels = 8;         // 0: no pulse train
  double frame_us = 22500.0;    // nominal frame period; lengthened so the pause stays >= min_sync_us
  double min_sync_us = 4000.0;  // shortest pause from the last pulse to the next frame
  double start_us = 1000.0;     // the first frame begins here; before it the line idles
  double pulse_us = 400.0;      // marker pulse length, between the midpoints of its two edges
  double ramp_us = 60.0;        // each edge a linear ramp this long, centred on the edge time: two
                                // samples or more keep linear interpolation exact
  double level = 0.5;           // peak to peak, as a fraction of full scale
  double offset = 0.0;          // middle of the swing, as a fraction of full scale
  bool inverted = false;        // marker pulses go low instead of high
  // Whole-microsecond widths for channels 1..N; channels beyond the list, or
  // all when it is empty, sweep between kMinWidthUs and kMaxWidthUs.
  std::vector<int32_t> fixed_widths;
  double sweep_period_s = 4.0;  // channel 1's period; later channels are slower
};

class PulseTrain {
 public:
  explicit PulseTrain(PulseTrainParams params);

  const PulseTrainParams& params() const { return p_; }
  double period_us() const { return period_us_; }
  // Start of pulse frame f (its first pulse's rising midpoint), microseconds.
  double frame_start_us(int64_t f) const { return p_.start_us + static_cast<double>(f) * period_us_; }
  // Width of channel k (1-based) in frame f, whole microseconds.
  int32_t width_us(int64_t f, int32_t k) const;

  // Where a rising-edge decoder sees pulse k (0..channels) of frame f: the
  // leading edge normally, the trailing edge when inverted. Either way the
  // spacing of consecutive edges is the channel width.
  double rising_edge_us(int64_t f, int32_t k) const;

  // The frame that a decoder reading a window [from_us, to_us) decodes when
  // it waits for a pause of more than sync_us (the window's start counting as
  // an edge) and reads at most max_channels: the first frame after such a
  // pause whose edges all lie in the window; -1 when there is none. A pause
  // within a sample of sync_us may go either way in a real decode.
  int64_t decoded_frame(double from_us, double to_us, double sync_us = base::kSyncGapNs / 1000.0,
                        int32_t max_channels = base::kMaxDecodedChannels) const;

  // The line's shape, 0 idle and 1 inside a marker pulse, for sample frames
  // first .. first + out.size() - 1 at `rate` samples per second.
  void shape(int64_t first, int32_t rate, std::span<double> out) const;
  // The same as a signed fraction of full scale: offset ± level / 2.
  double level_of(double shape_value) const;

 private:
  PulseTrainParams p_;
  double period_us_;
};

}  // namespace synth
