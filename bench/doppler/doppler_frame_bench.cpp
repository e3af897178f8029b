// The whole Doppler frame at 1920x1080 beside a plain copy of the same frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "filter/telemetry_overlay.h"
#include "host/script_environment.h"
#include "host/video_frame.h"
#include "tests/support/memory_clip.h"

using namespace filter;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRate = 48000;
constexpr int kFps = 25;
constexpr int kFrames = 250;

VideoInfo clip_info() {
  return test_support::rgb32_info(kWidth, kHeight, kFps, 1, kFrames, kRate, SAMPLE_INT16, 1, int64_t{kRate} / kFps * kFrames);
}

std::vector<uint8_t> tone_audio(const VideoInfo& vi, int32_t fft_size, int32_t bin) {
  std::vector<uint8_t> bytes(static_cast<size_t>(vi.num_audio_samples) * 2);
  for (int64_t m = 0; m < vi.num_audio_samples; ++m) {
    const auto s = static_cast<int16_t>(
        std::lround(8000.0 * std::cos(2.0 * std::numbers::pi * static_cast<double>(bin * m % fft_size) / fft_size)));
    std::memcpy(&bytes[static_cast<size_t>(m) * 2], &s, 2);
  }
  return bytes;
}

// Hands each frame over without keeping it, as a decoder does, so that
// MakeWritable has nothing to copy: what is left is the Doppler frame's own work.
class HandOverClip : public GenericVideoFilter {
 public:
  using GenericVideoFilter::GenericVideoFilter;
  PVideoFrame GetFrame(int, IScriptEnvironment*) override { return std::move(next); }
  PVideoFrame next;
};

void BM_FrameCopy(benchmark::State& state) {
  const PVideoFrame picture = test_support::pattern_frame(clip_info(), 5);
  for (auto _ : state) benchmark::DoNotOptimize(host::copy_frame(*picture));
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond);

// The copy alone, rows into a frame made once: no allocator or page-fault cost in it.
void BM_FrameCopyRows(benchmark::State& state) {
  const PVideoFrame picture = test_support::pattern_frame(clip_info(), 5);
  PVideoFrame target = host::new_frame(clip_info());
  for (auto _ : state) {
    uint8_t* dst = target->GetWritePtr();
    const uint8_t* src = picture->GetReadPtr();
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(dst + y * target->GetPitch(), src + y * picture->GetPitch(), size_t{kWidth} * 4);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_FrameCopyRows)->Unit(benchmark::kMicrosecond);

// range(0): transform exponent; range(1): 1 = every request a new frame (a search each), 0 = the same
// frame again (cached peak); range(2): 1 = the child keeps its frames (MakeWritable copies), 0 = hands over.
void BM_DopplerFrame(benchmark::State& state) {
  const int32_t exponent = static_cast<int32_t>(state.range(0));
  const bool new_frames = state.range(1) != 0;
  const bool shared = state.range(2) != 0;
  const VideoInfo vi = clip_info();
  const PVideoFrame picture = test_support::pattern_frame(vi, 5);
  const int32_t fft_size = int32_t{1} << exponent;
  host::ScriptEnvironment env;
  auto* memory = new test_support::MemoryClip(vi, {picture}, tone_audio(vi, fft_size, fft_size / 8 + 7));
  PClip source = memory;
  auto* hand_over = shared ? nullptr : new HandOverClip(source);
  TelemetryOverlay overlay(shared ? source : PClip(hand_over), 128, fft_size / 8, exponent, &env);
  // The first frame with a full window, as the filter sizes it.
  const int32_t lead = filter::size_window(vi, true, exponent, &env).lead;

  int32_t n = lead;
  for (auto _ : state) {
    if (hand_over) {
      state.PauseTiming();
      hand_over->next = host::copy_frame(*picture);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(overlay.GetFrame(n, &env));
    if (new_frames && ++n == kFrames) n = lead;
  }
  // One window read per search: the filter reads audio only to transform it.
  state.counters["transforms"] = static_cast<double>(memory->get_audio_calls);
}
BENCHMARK(BM_DopplerFrame)
    ->ArgNames({"exp", "new", "shared"})
    ->Args({12, 1, 1})
    ->Args({13, 1, 1})
    ->Args({12, 0, 1})
    ->Args({12, 1, 0})
    ->Args({13, 1, 0})
    ->Args({12, 0, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
