// The conditioning over any signal: any 16-bit samples at any rate from 1 to
// 384 kHz, with or without the train shape a survey of the same samples
// found. Invariants: a stretch that shows no pulse frame passes unchanged;
// the count of changed samples is the true one; the same input conditions
// to the same output.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "signal/conditioning.h"
#include "signal/train_detect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.take<uint8_t>();
  const int32_t rate = in.in_range(1000, 384000);
  std::vector<int32_t> samples(in.rest_size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    int16_t v;
    std::memcpy(&v, in.rest() + 2 * i, 2);
    samples[i] = v;
  }
  sig::TrainEvidence known;
  const bool with_shape = (flags & 1) != 0;
  if (with_shape) known = sig::find_pulse_train(samples, rate);
  const sig::TrainEvidence* shape = with_shape && known.found ? &known : nullptr;

  std::vector<int32_t> out(samples.size());
  const sig::ConditioningCounts counts = sig::condition_pulse_train(samples, rate, out, shape);
  int32_t changed = 0;
  for (size_t i = 0; i < samples.size(); ++i) changed += out[i] != samples[i];
  if (!counts.train && changed != 0) fuzz::fail("a stretch without a pulse frame changed");
  if (changed != counts.changed)
    fuzz::fail("changed " + std::to_string(changed) + " samples, counted " + std::to_string(counts.changed));

  std::vector<int32_t> again(samples.size());
  sig::condition_pulse_train(samples, rate, again, shape);
  if (again != out) fuzz::fail("the same samples conditioned twice differ");
  return 0;
}
