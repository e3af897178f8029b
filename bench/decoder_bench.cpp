// The pulse decoder on one filter window: two video frames of a synthesised
// eight-channel train, as the pulse modes hand it over.
#include <benchmark/benchmark.h>

#include <vector>

#include "filter/host_interface.h"
#include "base/window_samples.h"
#include "synth/flight_audio.h"
#include "telemetry/pulse_decoder.h"

using namespace telemetry;

namespace {

void BM_DecodePulseWindow(benchmark::State& state) {
  const auto rate = static_cast<int32_t>(state.range(0));
  const auto sample_type = static_cast<int32_t>(state.range(1));
  synth::AudioParams p;
  p.rate = rate;
  p.channels = 2;
  p.sample_type = sample_type;
  const synth::FlightAudio audio(p);
  const int32_t len = 2 * (rate / 25);
  // A few windows at different starts, so the branch pattern is not one.
  constexpr int kWindows = 16;
  std::vector<std::vector<uint8_t>> windows(kWindows);
  for (int w = 0; w < kWindows; ++w) {
    windows[static_cast<size_t>(w)].resize(static_cast<size_t>(len) *
                                           static_cast<size_t>(audio.bytes_per_sample_frame()));
    audio.fill(int64_t{w} * 7919, len, windows[static_cast<size_t>(w)].data());
  }
  ChannelTable table = telemetry::initial_channel_table();
  int w = 0;
  for (auto _ : state) {
    const base::WindowSamples samples{windows[static_cast<size_t>(w)].data(), len, audio.bytes_per_sample_frame(), 0,
                                sample_type == SAMPLE_INT16};
    benchmark::DoNotOptimize(telemetry::decode_pulse_train(samples, rate, table));
    benchmark::ClobberMemory();
    w = (w + 1) % kWindows;
  }
  state.SetItemsProcessed(state.iterations() * len);
  state.SetLabel(std::to_string(len) + " samples");
}
BENCHMARK(BM_DecodePulseWindow)
    ->ArgNames({"rate", "type"})
    ->Args({44100, SAMPLE_INT16})
    ->Args({48000, SAMPLE_INT16})
    ->Args({48000, SAMPLE_INT8});

}  // namespace
