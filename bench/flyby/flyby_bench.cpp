// A five-minute clip at 48 kHz with a pass every minute, as a speed run
// would record it: the goal is the whole analysis in under 2 s on one core.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "base/speed_of_sound.h"
#include "flyby/flyby_analysis.h"
#include "flyby/tone_track.h"
#include "synth/tone.h"

namespace {

constexpr int kRate = 48000;
constexpr double kSeconds = 300.0;

// Built on the first call and shared by both benchmarks. Each calls it before its timing loop, so
// synthesis is never timed.
const std::vector<float>& five_minutes() {
  static const std::vector<float> samples = [] {
    std::vector<float> out(static_cast<size_t>(kSeconds * kRate));
    // One minute, 2,880,000 samples, refilled on each pass. Five fill the 14,400,000 of kSeconds *
    // kRate exactly, so the loop's 5, the 60 here and kSeconds must change together or the writes
    // overrun.
    std::vector<double> part(static_cast<size_t>(60 * kRate));
    // The fixed seed gives every run the same noise, which keeps timings comparable.
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 0.02);
    for (int minute = 0; minute < 5; ++minute) {
      synth::ToneParams p;
      // Minute 0 has 600 Hz at 30 m/s, minute 4 has 1200 Hz at 90 m/s.
      p.frequency_hz = 600.0 + 150.0 * minute;
      p.fly_by_speed_ms = 30.0 + 15.0 * minute;
      p.fly_by_distance_m = 15.0;
      p.fly_by_at_s = 30.0;
      p.harmonics = 4;
      synth::Tone(p).fill(0, kRate, part);
      for (size_t i = 0; i < part.size(); ++i)
        out[static_cast<size_t>(minute) * part.size() + i] = static_cast<float>(part[i] + noise(random));
    }
    return out;
  }();
  return samples;
}

void BM_FiveMinuteAnalysis(benchmark::State& state) {
  const std::vector<float>& x = five_minutes();
  size_t passes = 0;
  for (auto _ : state) {
    const flyby::FlybyAnalysis a = flyby::analyse_flyby(x, kRate, 0.0, base::kSpeedOfSound);
    passes = a.passes.size();
    benchmark::DoNotOptimize(a.passes.data());
  }
  // The last iteration's count, reported beside the time so that a change in what is detected
  // shows up too.
  state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(BM_FiveMinuteAnalysis)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FiveMinuteTrack(benchmark::State& state) {
  const std::vector<float>& x = five_minutes();
  // The temporary track lives until the full expression ends, so the pointer is still valid here.
  for (auto _ : state) benchmark::DoNotOptimize(flyby::track_tone(x, kRate, 0.0).points.data());
}
BENCHMARK(BM_FiveMinuteTrack)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
