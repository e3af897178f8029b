// One frame of each mode beside a plain copy of the same frame, at PAL and
// 1080p sizes. Every iteration asks for the next frame number, so the pulse
// modes decode and the Doppler mode transforms each time, as in a render.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/staged_clip.h"
#include "filter/telemetry_overlay.h"
#include "host/script_environment.h"
#include "telemetry/surface_config.h"

using namespace filter;
using namespace telemetry;

namespace {

constexpr int32_t kRefBin = 200;  // where the flight's tone lies at rest

synth::FlightParams flight(benchmark::State& state) {
  synth::FlightParams p;
  p.width = static_cast<int32_t>(state.range(0));
  p.height = static_cast<int32_t>(state.range(1));
  p.fps_numerator = 25;
  p.seconds = 20.0;
  p.audio.rate = 48000;
  p.audio.channels = 2;
  // Tone on the second channel for the eye; the Doppler mode reads the
  // first, the pulse train, which costs it the same.
  p.audio.tone.frequency_hz = kRefBin * 48000.0 / 8192;
  return p;
}

std::unique_ptr<SurfaceTable> six_gauges() {
  auto table = std::make_unique<SurfaceTable>();
  struct G {
    SurfaceId id;
    int32_t channel, centre, cup, cdown, up_end, down_end;
  };
  const G groups[] = {{left_aileron, 1, -20, -25, 25, -520, 480}, {right_aileron, 1, -20, -25, 25, 480, -520},
                      {elevator, 2, -20, -20, 20, -520, 480},     {rudder, 4, -20, -30, 30, -520, 480},
                      {left_flap, 6, -20, -10, 40, -520, 480},    {right_flap, 6, -20, -10, 40, -520, 480}};
  for (const G& g : groups) {
    SurfaceConfig& s = (*table)[static_cast<size_t>(g.id)];
    s.surface = g.id;
    s.channel = g.channel;
    s.centre = g.centre;
    s.Cup = g.cup;
    s.Cdown = g.cdown;
    s.up_end = g.up_end;
    s.down_end = g.down_end;
  }
  return table;
}

// Times clip->GetFrame(n) on frames 1, 2, 3, ... with the source's fresh
// frame made outside the timer.
void run_frames(benchmark::State& state, bench::StagedClip& source, IClip& clip, IScriptEnvironment& env) {
  const int32_t frames = source.GetVideoInfo().num_frames;
  int32_t n = 1;
  for (auto _ : state) {
    state.PauseTiming();
    source.stage();
    state.ResumeTiming();
    PVideoFrame f = clip.GetFrame(n, &env);
    benchmark::DoNotOptimize(f->GetReadPtr());
    n = n + 1 < frames ? n + 1 : 1;
  }
  const VideoInfo& vi = source.GetVideoInfo();
  state.SetBytesProcessed(state.iterations() * int64_t{vi.width} * vi.height * 4);
}

// What a filter that only copies the picture into a new frame costs.
class CopyClip : public GenericVideoFilter {
 public:
  using GenericVideoFilter::GenericVideoFilter;
  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override {
    // In the gauge frame's order: the child's frame, then the new one.
    PVideoFrame src = child->GetFrame(n, env);
    PVideoFrame dst = env->NewVideoFrame(vi, 16);
    const uint8_t* s = src->GetReadPtr();
    uint8_t* d = dst->GetWritePtr();
    for (int r = 0; r < src->GetHeight(); ++r) {
      std::memcpy(d + static_cast<int64_t>(r) * dst->GetPitch(), s + static_cast<int64_t>(r) * src->GetPitch(),
                  static_cast<size_t>(src->GetRowSize()));
    }
    return dst;
  }
};

void BM_PlainCopy(benchmark::State& state) {
  host::ScriptEnvironment env;
  auto* source = new bench::StagedClip(flight(state), &env);
  PClip keep = source;
  PClip clip = new CopyClip(keep);
  run_frames(state, *source, *clip, env);
}

void BM_CalibrationFrame(benchmark::State& state) {
  host::ScriptEnvironment env;
  auto* source = new bench::StagedClip(flight(state), &env);
  PClip keep = source;
  PClip clip = new TelemetryOverlay(keep, 128, -1, 10, &env);
  run_frames(state, *source, *clip, env);
}

void BM_GaugeFrame(benchmark::State& state) {
  host::ScriptEnvironment env;
  auto* source = new bench::StagedClip(flight(state), &env);
  PClip keep = source;
  auto* filter = new TelemetryOverlay(keep, 128, -1, 10, &env);
  PClip clip = filter;
  filter->set_surfaces(six_gauges());
  run_frames(state, *source, *clip, env);
}

// range(2): the transform's exponent, 12 (4096 samples) or 13 (8192).
void BM_DopplerFrame(benchmark::State& state) {
  host::ScriptEnvironment env;
  auto* source = new bench::StagedClip(flight(state), &env);
  PClip keep = source;
  PClip clip = new TelemetryOverlay(keep, 128, kRefBin, static_cast<int32_t>(state.range(2)), &env);
  run_frames(state, *source, *clip, env);
}

#define QV_FRAME_SIZES ArgNames({"w", "h"})->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_PlainCopy)->QV_FRAME_SIZES;
BENCHMARK(BM_CalibrationFrame)->QV_FRAME_SIZES;
BENCHMARK(BM_GaugeFrame)->QV_FRAME_SIZES;
BENCHMARK(BM_DopplerFrame)
    ->ArgNames({"w", "h", "exp"})
    ->Args({720, 576, 12})
    ->Args({720, 576, 13})
    ->Args({1920, 1080, 12})
    ->Args({1920, 1080, 13})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
