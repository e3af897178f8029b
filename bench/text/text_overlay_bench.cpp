// The text readout's per-frame work against one copy of the frame: take the
// context, clear, draw a ten-line calibration table, flush and blend.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "filter/host_interface.h"
#include "text/text_overlay.h"

using namespace text;

namespace {

// Tightly packed 32-bit frame: the pitch equals the row size, so 1920 by 1080 takes 7680 bytes a
// row and 8,294,400 in all. The fill of 0x40 gives the blend something other than black to work
// on.
class BenchFrame : public VideoFrame {
 public:
  BenchFrame(int w, int h) : w_(w), h_(h), data_(static_cast<size_t>(w) * 4 * static_cast<size_t>(h), 0x40) {}
  const uint8_t* GetReadPtr() const override { return data_.data(); }
  uint8_t* GetWritePtr() override { return data_.data(); }
  int GetPitch() const override { return 4 * w_; }
  int GetRowSize() const override { return 4 * w_; }
  int GetHeight() const override { return h_; }

 private:
  int w_, h_;
  std::vector<uint8_t> data_;
};

constexpr RECT kWholeSurface{0, 0, 0x7FFF, 0x7FFF};

// args: frame width, frame height, lines of text, plain kernels (0/1)
void BM_CalibrationTable(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int lines = static_cast<int>(state.range(2));
  TextOverlay overlay(w, h, "Arial", 128);
  overlay.set_reference_kernels(state.range(3) != 0);
  VideoInfo vi;
  vi.width = w;
  vi.height = h;
  vi.pixel_type = CS_BGR32;
  PVideoFrame frame(new BenchFrame(w, h));
  int n = 0;
  // The order matters: the surface is cleared before the text is drawn, and GdiFlush completes
  // pending drawing before Apply uses the surface.
  for (auto _ : state) {
    DrawingContext* dc = overlay.GetDC();
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    FillRect(dc, &kWholeSurface, GetStockObject(BLACK_BRUSH));
    for (int k = 1; k <= lines; ++k) {
      // The longest line, Ch10 with three eight-wide numbers, takes 32 characters and the
      // terminator.
      char text[48];
      // The first number moves with n, so successive iterations draw different text: for k = 1 it
      // is -489 at n = 0 and -452 at n = 1.
      const int len = wsprintfA(text, "Ch%d: %8d %8d %8d", k, (n * 37 + k * 11) % 1000 - 500, -480 - k, 512 + k);
      TextOutA(dc, 32, 128 * k, text, len);
    }
    GdiFlush();
    overlay.Apply(vi, frame, frame->GetPitch(), 0xFFFF00, 0x000000);
    benchmark::ClobberMemory();
    ++n;
  }
}
// Against the first row, the second leaves out nine lines of text, the third has four times the
// pixels, and the fourth switches to the reference kernels.
BENCHMARK(BM_CalibrationTable)
    ->ArgNames({"w", "h", "lines", "plain"})
    ->Args({1920, 1080, 10, 0})
    ->Args({1920, 1080, 1, 0})
    ->Args({3840, 2160, 10, 0})
    ->Args({1920, 1080, 10, 1})
    ->Unit(benchmark::kMicrosecond);

// Six gauge labels far apart, as the gauges place them: bottom, both sides, middle.
void BM_GaugeLabels(benchmark::State& state) {
  const int w = 1920, h = 1080;
  TextOverlay overlay(w, h, "Arial", 128);
  VideoInfo vi;
  vi.width = w;
  vi.height = h;
  vi.pixel_type = CS_BGR32;
  PVideoFrame frame(new BenchFrame(w, h));
  // These run past 1920 by 1080 because they are in the overlay's finer units, not in frame
  // pixels.
  const int spots[6][2] = {{7680, 8400}, {800, 4000}, {2400, 4000}, {7680, 1200}, {12960, 4000}, {14560, 4000}};
  int n = 0;
  for (auto _ : state) {
    DrawingContext* dc = overlay.GetDC();
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    FillRect(dc, &kWholeSurface, GetStockObject(BLACK_BRUSH));
    for (int k = 0; k < 6; ++k) {
      char text[16];
      // Stays within -30 to 29, at most three characters; the step of 13 gives the six labels
      // different numbers.
      const int len = wsprintfA(text, "%d", (n * 7 + k * 13) % 60 - 30);
      TextOutA(dc, spots[k][0], spots[k][1], text, len);
    }
    GdiFlush();
    overlay.Apply(vi, frame, frame->GetPitch(), 0xFFFF00, 0x000000);
    benchmark::ClobberMemory();
    ++n;
  }
}
BENCHMARK(BM_GaugeLabels)->Unit(benchmark::kMicrosecond);

void BM_FrameCopy(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1)) * 4;
  // Filling both buffers here touches their memory before timing starts, which keeps first-use
  // page costs out of the loop.
  std::vector<uint8_t> from(bytes, 0x40), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FrameCopy)->ArgNames({"w", "h"})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace
