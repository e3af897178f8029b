// Conditioning per video frame, as a pulse-mode render pays it: the module
// reads each frame's window (the frame before and the frame itself) through
// the conditioned reader, which conditions each piece of the channel once.
// Set beside the time of a 1080p render's frame (end_to_end.sh) for its share.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "signal/conditioned_reader.h"
#include "signal/train_detect.h"
#include "synth/pulse_train.h"

namespace {

std::vector<int32_t> train_samples(int32_t rate, int64_t count) {
  synth::PulseTrain train(synth::PulseTrainParams{});
  std::vector<double> shape(static_cast<size_t>(count));
  train.shape(0, rate, shape);
  std::vector<int32_t> out(shape.size());
  for (size_t i = 0; i < shape.size(); ++i) out[i] = static_cast<int32_t>(std::lround(train.level_of(shape[i]) * 32767));
  return out;
}

// Reads the frame windows of 30 fps audio through the conditioned reader as
// the module reads them, one frame per iteration, wrapping at the end.
void read_frame_windows(benchmark::State& state, const std::vector<int32_t>& samples, int32_t rate,
                        const sig::TrainEvidence* known, sig::Coding coding = sig::Coding::lossless) {
  const int64_t spf = rate / 30;
  auto raw = [&samples](int64_t start, std::span<int32_t> out) {
    for (size_t i = 0; i < out.size(); ++i) {
      const int64_t k = start + static_cast<int64_t>(i);
      out[i] = k >= 0 && k < static_cast<int64_t>(samples.size()) ? samples[static_cast<size_t>(k)] : 0;
    }
  };
  sig::ConditionedReader reader(raw, rate, known, -1, coding);
  std::vector<int32_t> window(static_cast<size_t>(2 * spf));
  int64_t n = 1;
  const int64_t frames = static_cast<int64_t>(samples.size()) / spf - 2;
  for (auto _ : state) {
    reader.read((n - 1) * spf, window);
    benchmark::DoNotOptimize(window.data());
    n = n % frames + 1;
  }
}

// A clean train, 20 s of it.
void BM_ConditionedFrameWindow(benchmark::State& state) {
  const auto rate = static_cast<int32_t>(state.range(0));
  read_frame_windows(state, train_samples(rate, 30 * (rate / 30) * 20), rate, nullptr);
}
BENCHMARK(BM_ConditionedFrameWindow)->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

// A clean train read as a lossy copy's: every piece gets the ideal train,
// as an AAC stream's clear stretches do.
void BM_RefinedFrameWindow(benchmark::State& state) {
  const auto rate = static_cast<int32_t>(state.range(0));
  const std::vector<int32_t> samples = train_samples(rate, 30 * (rate / 30) * 20);
  const sig::TrainEvidence known = sig::find_pulse_train(std::span(samples).first(static_cast<size_t>(rate / 5)), rate);
  read_frame_windows(state, samples, rate, &known, sig::Coding::lossy);
}
BENCHMARK(BM_RefinedFrameWindow)->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

// The worst case: a train buried as a stereo AAC encoder short of bits
// buries it (levels wandering by a third of the swing, bumps half way to the
// other level), so that every piece is rebuilt from its structure.
std::vector<int32_t> buried(std::vector<int32_t> s, int32_t rate) {
  const double swing = synth::PulseTrainParams{}.level * 32767;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::vector<double> noise(s.size(), 0.0);
  for (double f : {1100.0, 1700.0, 2600.0, 3900.0}) {
    const double ph = 2 * std::numbers::pi * uniform(rng);
    for (size_t i = 0; i < s.size(); ++i) noise[i] += swing / 12 * std::sin(2 * std::numbers::pi * f * i / rate + ph);
  }
  for (size_t b = 0; b < s.size() / 80; ++b) {
    const auto at = static_cast<int64_t>(uniform(rng) * static_cast<double>(s.size()));
    const double height = (uniform(rng) < 0.5 ? -1 : 1) * swing * (0.3 + 0.25 * uniform(rng));
    for (int64_t d = -6; d <= 6; ++d)
      if (at + d >= 0 && at + d < static_cast<int64_t>(s.size()))
        noise[static_cast<size_t>(at + d)] += height * std::exp(-static_cast<double>(d * d) / 8.0);
  }
  for (size_t i = 0; i < s.size(); ++i) s[i] += static_cast<int32_t>(std::lround(noise[i]));
  return s;
}

void BM_RebuiltFrameWindow(benchmark::State& state) {
  const auto rate = static_cast<int32_t>(state.range(0));
  // The shape a survey of the clean train sees, as the command passes it on.
  const sig::TrainEvidence known = sig::find_pulse_train(train_samples(rate, rate / 5), rate);
  read_frame_windows(state, buried(train_samples(rate, 30 * (rate / 30) * 20), rate), rate, &known);
}
BENCHMARK(BM_RebuiltFrameWindow)->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

// The same windows read raw: what the conditioning adds is the difference.
void BM_RawFrameWindow(benchmark::State& state) {
  const auto rate = static_cast<int32_t>(state.range(0));
  const int64_t spf = rate / 30;
  const std::vector<int32_t> samples = train_samples(rate, 30 * spf * 20);
  std::vector<int32_t> window(static_cast<size_t>(2 * spf));
  int64_t n = 1;
  const int64_t frames = static_cast<int64_t>(samples.size()) / spf - 2;
  for (auto _ : state) {
    const int64_t start = (n - 1) * spf;
    for (size_t i = 0; i < window.size(); ++i) window[i] = samples[static_cast<size_t>(start) + i];
    benchmark::DoNotOptimize(window.data());
    n = n % frames + 1;
  }
}
BENCHMARK(BM_RawFrameWindow)->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

}  // namespace
