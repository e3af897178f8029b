// The conditioning over any signal: any 16-bit samples at any rate from 1 to
// 384 kHz, with or without the train shape a survey of the same samples
// found, read as lossless or as lossy. Invariants: a stretch that shows no pulse frame passes unchanged;
// the count of changed samples is the true one; the same input conditions
// to the same output. Read through the conditioned reader as a clip of that
// length, the silence outside it stays silence.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "signal/conditioned_reader.h"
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
  const sig::Coding coding = (flags & 4) != 0 ? sig::Coding::lossy : sig::Coding::lossless;

  std::vector<int32_t> out(samples.size());
  const sig::ConditioningCounts counts = sig::condition_pulse_train(samples, rate, out, shape, coding);
  int32_t changed = 0;
  for (size_t i = 0; i < samples.size(); ++i) changed += out[i] != samples[i];
  if (!counts.train && changed != 0) fuzz::fail("a stretch without a pulse frame changed");
  if (changed != counts.changed)
    fuzz::fail("changed " + std::to_string(changed) + " samples, counted " + std::to_string(counts.changed));

  std::vector<int32_t> again(samples.size());
  sig::condition_pulse_train(samples, rate, again, shape, coding);
  if (again != out) fuzz::fail("the same samples conditioned twice differ");

  if ((flags & 2) != 0) {
    const auto n = static_cast<int64_t>(samples.size());
    sig::ConditionedReader reader(
        [&samples, n](int64_t start, std::span<int32_t> o) {
          for (size_t i = 0; i < o.size(); ++i) {
            const int64_t k = start + static_cast<int64_t>(i);
            o[i] = k >= 0 && k < n ? samples[static_cast<size_t>(k)] : 0;
          }
        },
        rate, shape, n, coding);
    const int64_t margin = rate / 20 + 7;
    std::vector<int32_t> read(static_cast<size_t>(n + 2 * margin));
    reader.read(-margin, read);
    for (int64_t i = 0; i < static_cast<int64_t>(read.size()); ++i) {
      const int64_t k = i - margin;
      if ((k < 0 || k >= n) && read[static_cast<size_t>(i)] != 0) fuzz::fail("silence outside the clip changed");
    }
  }
  return 0;
}
