// The audio of a synthetic flight: the pulse train on the first channel, a
// tone on the others (or on the first when there is no train), interleaved in
// any of the four sample types a clip may carry.
#pragma once

#include <cstdint>

#include "filter/host_interface.h"
#include "synth/pulse_train.h"
#include "synth/tone.h"

namespace synth {

struct AudioParams {
  int32_t rate = 48000;
  int32_t channels = 2;
  int32_t sample_type = SAMPLE_INT16;  // or SAMPLE_INT8, SAMPLE_INT32, SAMPLE_FLOAT
  PulseTrainParams pulse;
  ToneParams tone;
};

// A fraction of full scale (-1..1, clipped) as one sample of the given type.
// 8-bit samples are unsigned around 128, as clips carry them.
void store_sample(double v, int32_t sample_type, void* dst);
// The value a silent sample has in the given type.
void store_silence(int32_t sample_type, void* dst);

class FlightAudio {
 public:
  explicit FlightAudio(AudioParams params);

  const AudioParams& params() const { return p_; }
  const PulseTrain& train() const { return train_; }
  const Tone& tone() const { return tone_; }
  int32_t bytes_per_sample_frame() const;

  // Fills count interleaved sample frames from sample frame first. Pure: the
  // same arguments always give the same bytes, in any order of calls.
  void fill(int64_t first, int64_t count, void* out) const;

 private:
  AudioParams p_;
  PulseTrain train_;
  Tone tone_;
};

}  // namespace synth
