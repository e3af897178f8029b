// The colour conversions of one 1080p frame, on one thread, beside a plain
// copy of the same RGB32 frame: our own kernels both ways, and swscale's
// accurate conversion set to the same matrix and range for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "colour/rgb_to_yuv420.h"
#include "colour/yuv420_to_rgb32.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
// One RGB32 row takes 7680 bytes with no padding, so a whole frame of kPitch * kHeight is
// 8,294,400 bytes.
constexpr int kPitch = kWidth * 4;

// Tightly packed 4:2:0 planes: 2,073,600 luma samples and 518,400 for each chroma plane, so the
// strides passed with them must be kWidth and kWidth / 2.
struct Planes {
  std::vector<uint8_t> y, u, v;
  Planes() : y(kWidth * kHeight), u(kWidth * kHeight / 4), v(kWidth * kHeight / 4) {
    // The fixed seed gives every run the same samples, which keeps timings comparable between
    // runs.
    std::mt19937 random(5);
    // The remainder is 0 to 219, so samples run from 16 to 235 and stay within limited range for
    // luma and chroma alike.
    for (auto* plane : {&y, &u, &v})
      for (uint8_t& s : *plane) s = static_cast<uint8_t>(16 + random() % 220);
  }
};

void BM_FrameCopy(benchmark::State& state) {
  std::vector<uint8_t> from(kPitch * kHeight, 7), to(kPitch * kHeight);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    // Makes the compiler treat the written frame as observed, so that it can't drop a copy whose
    // result nobody reads.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);

void BM_Yuv420ToRgb32(benchmark::State& state) {
  Planes in;
  std::vector<uint8_t> rgb(kPitch * kHeight);
  const colour::YuvToRgbWeights weights = colour::yuv_to_rgb_weights({colour::YuvMatrix::kBt709, false});
  for (auto _ : state) {
    colour::yuv420_to_rgb32(in.y.data(), kWidth, in.u.data(), kWidth / 2, in.v.data(), kWidth / 2, kWidth, kHeight,
                           rgb.data(), kPitch, weights);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Yuv420ToRgb32)->Unit(benchmark::kMillisecond);

void BM_Rgb32ToYuv420(benchmark::State& state) {
  // Only the storage matters here: the conversion overwrites the random samples.
  Planes out;
  std::vector<uint8_t> rgb(kPitch * kHeight);
  std::mt19937 random(9);
  for (uint8_t& b : rgb) b = static_cast<uint8_t>(random());
  const colour::RgbToYuvWeights weights = colour::rgb_to_yuv_weights({colour::YuvMatrix::kBt709, false});
  // Holds bare pointers into `out`, which must therefore outlive the loop.
  const colour::Yuv420Planes planes{out.y.data(), out.u.data(), out.v.data(), kWidth, kWidth / 2, kWidth / 2};
  for (auto _ : state) {
    colour::rgb32_to_yuv420(rgb.data(), kPitch, kWidth, kHeight, planes, weights);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Rgb32ToYuv420)->Unit(benchmark::kMillisecond);

// swscale, accurate rounding, BT.709 limited range in both directions.
void BM_Swscale(benchmark::State& state, bool to_rgb) {
  Planes yuv;
  std::vector<uint8_t> rgb(kPitch * kHeight, 100);
  const AVPixelFormat from = to_rgb ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGR0;
  const AVPixelFormat to = to_rgb ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
  // Source and destination sizes are equal, so swscale converts the format without resizing the
  // picture.
  SwsContext* sws = sws_getContext(kWidth, kHeight, from, kWidth, kHeight, to,
                                   SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  // Brightness 0 with contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point,
  // leaves the picture unadjusted.
  sws_setColorspaceDetails(sws, bt709, 0, bt709, 0, 0, 1 << 16, 1 << 16);
  // swscale takes arrays of plane pointers and strides; planar YUV fills three entries, packed RGB
  // just the first.
  const uint8_t* yuv_data[4] = {yuv.y.data(), yuv.u.data(), yuv.v.data(), nullptr};
  uint8_t* yuv_out[4] = {yuv.y.data(), yuv.u.data(), yuv.v.data(), nullptr};
  const int yuv_stride[4] = {kWidth, kWidth / 2, kWidth / 2, 0};
  const uint8_t* rgb_data[4] = {rgb.data(), nullptr, nullptr, nullptr};
  uint8_t* rgb_out[4] = {rgb.data(), nullptr, nullptr, nullptr};
  const int rgb_stride[4] = {kPitch, 0, 0, 0};
  for (auto _ : state) {
    if (to_rgb)
      sws_scale(sws, yuv_data, yuv_stride, 0, kHeight, rgb_out, rgb_stride);
    else
      sws_scale(sws, rgb_data, rgb_stride, 0, kHeight, yuv_out, yuv_stride);
    benchmark::ClobberMemory();
  }
  sws_freeContext(sws);
}
// The second argument is only text for the benchmark's name: what runs is swscale in the same
// direction as that kernel.
BENCHMARK_CAPTURE(BM_Swscale, colour::yuv420_to_rgb32, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Swscale, colour::rgb32_to_yuv420, false)->Unit(benchmark::kMillisecond);

}  // namespace
