// The Doppler peak search alone: configuration, transform and search, as each new frame pays them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "doppler/peak_search.h"

using namespace doppler;

namespace {

// Builds len mono 16-bit samples of a cosine that makes exactly bin cycles in fft_size samples, so
// a transform of that length finds its energy centred on one bin.
std::vector<uint8_t> tone_window(int32_t len, int32_t fft_size, int32_t bin) {
  std::vector<uint8_t> bytes(static_cast<size_t>(len) * 2);
  for (int32_t m = 0; m < len; ++m) {
    const auto s = static_cast<int16_t>(std::lround(8000.0 * std::cos(2.0 * std::numbers::pi * bin * m / fft_size)));
    std::memcpy(&bytes[static_cast<size_t>(m) * 2], &s, 2);
  }
  return bytes;
}

void BM_PeakSearch(benchmark::State& state) {
  const int32_t fft_size = int32_t{1} << state.range(0);
  const int32_t ref_bin = fft_size / 8;
  // The tone lies a tenth above the reference, so the peak is off ref_bin: exponent 12 gives 4096
  // samples, reference 512, tone 563 and a window of 6144 samples.
  const auto bytes = tone_window(fft_size + fft_size / 2, fft_size, ref_bin + ref_bin / 10);
  const base::WindowSamples samples{bytes.data(), static_cast<int32_t>(bytes.size() / 2), 2, 0, true};
  for (auto _ : state) benchmark::DoNotOptimize(search_peak(samples, fft_size, ref_bin));
  state.SetItemsProcessed(state.iterations() * fft_size);
}
BENCHMARK(BM_PeakSearch)->Arg(10)->Arg(12)->Arg(13)->Unit(benchmark::kMicrosecond);

}  // namespace
