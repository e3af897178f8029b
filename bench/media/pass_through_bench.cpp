// Per 1080p frame, beside a plain copy of an RGB32 frame: what the
// pass-through of untouched pixels costs (the comparison of the module's
// picture with the one it was given, then the decoded samples copied and the
// changed blocks converted back), and the forward conversion to RGB32 on our
// kernel (one thread, and the process's band pool), swscale and zimg.
//
// Every case cycles over four frames (or pairs), 32 MB or more, so the
// pictures come from memory rather than from the last-level cache. The copy,
// the comparison and the pass-through also run on one pair again and again
// (second argument 1), as when the comparison follows the module's copy of
// the same pictures. BM_InRenderOrder runs the module's copy and the
// pass-through each after what precedes it in a render, untimed, so that the
// data sits where a render leaves it.
#include <benchmark/benchmark.h>
#include <zimg.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "colour/changed_blocks.h"
#include "colour/planar_yuv_to_rgb32.h"
#include "colour/rgb_to_yuv420.h"
#include "colour/yuv420_to_rgb32.h"
#include "media/ffmpeg_helpers.h"
#include "media/parallel_bands.h"
#include "media/pass_through.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kPitch = kWidth * 4;
constexpr size_t kRgbBytes = size_t{kPitch} * kHeight;
constexpr int kCycle = 4;

media::Frame yuv420_frame(uint32_t seed) {
  media::Frame f = media::make_frame();
  f->format = AV_PIX_FMT_YUV420P;
  f->width = kWidth;
  f->height = kHeight;
  if (av_frame_get_buffer(f.get(), 64) < 0) std::abort();
  std::mt19937 random(seed);
  for (int p = 0; p < 3; ++p) {
    const int h = p ? kHeight / 2 : kHeight;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < f->linesize[p]; ++x)
        f->data[p][static_cast<ptrdiff_t>(y) * f->linesize[p] + x] = static_cast<uint8_t>(16 + random() % 220);
  }
  return f;
}

std::vector<uint8_t> rgb_of(const AVFrame* f) {
  std::vector<uint8_t> rgb(kRgbBytes);
  colour::yuv420_to_rgb32(f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2], f->linesize[2], kWidth,
                         kHeight, rgb.data(), kPitch, colour::yuv_to_rgb_weights({}));
  return rgb;
}

void BM_FrameCopy(benchmark::State& state) {
  const int cycle = static_cast<int>(state.range(0));
  std::vector<std::vector<uint8_t>> from(cycle, std::vector<uint8_t>(kRgbBytes, 7));
  std::vector<std::vector<uint8_t>> to(cycle, std::vector<uint8_t>(kRgbBytes, 1));
  int i = 0;
  for (auto _ : state) {
    std::memcpy(to[i].data(), from[i].data(), kRgbBytes);
    benchmark::ClobberMemory();
    i = (i + 1) % cycle;
  }
}
BENCHMARK(BM_FrameCopy)->Arg(kCycle)->Arg(1)->Unit(benchmark::kMillisecond);

// The module's picture: the given one with solid bars over `percent` of it,
// six of them spread over the frame as gauges are.
void paint_bars(uint8_t* picture, int percent) {
  const int bar_w = 144, bar_h = kWidth * kHeight * percent / 100 / 6 / bar_w;
  for (int b = 0; b < 6; ++b) {
    const int x0 = 100 + b * 300, y0 = 200 + (b % 3) * 150;
    for (int y = y0; y < y0 + bar_h && y < kHeight; ++y)
      for (int x = x0; x < x0 + bar_w; ++x) {
        const uint32_t green = 0x00FF00;
        std::memcpy(picture + static_cast<size_t>(kHeight - 1 - y) * kPitch + 4 * x, &green, 4);
      }
  }
}

std::vector<uint8_t> with_bars(const std::vector<uint8_t>& given, int percent) {
  std::vector<uint8_t> out = given;
  paint_bars(out.data(), percent);
  return out;
}

struct Pairs {
  std::vector<std::shared_ptr<const AVFrame>> decoded;
  std::vector<std::vector<uint8_t>> given, module;
  explicit Pairs(int percent, int cycle = kCycle) {
    for (int i = 0; i < cycle; ++i) {
      media::Frame f = yuv420_frame(11 + i);
      given.push_back(rgb_of(f.get()));
      module.push_back(with_bars(given.back(), percent));
      decoded.emplace_back(f.release(), [](const AVFrame* p) {
        AVFrame* owned = const_cast<AVFrame*>(p);
        av_frame_free(&owned);
      });
    }
  }
};

void BM_ChangedBlocks(benchmark::State& state) {
  const int cycle = static_cast<int>(state.range(1));
  Pairs pairs(static_cast<int>(state.range(0)), cycle);
  colour::ChangedBlocks blocks;
  int i = 0;
  for (auto _ : state) {
    colour::find_changed_blocks(pairs.module[i].data(), kPitch, pairs.given[i].data(), kPitch, kWidth, kHeight, 1, 1,
                               blocks);
    benchmark::DoNotOptimize(blocks.changed);
    i = (i + 1) % cycle;
  }
  state.counters["changed_blocks_%"] = 100.0 * blocks.changed / (blocks.columns * blocks.rows);
}
BENCHMARK(BM_ChangedBlocks)->ArgsProduct({{0, 5, 20}, {kCycle, 1}})->Unit(benchmark::kMillisecond);

// The whole pass-through of one frame, as the writer runs it over the band
// pool: comparison, decoded samples copied, changed blocks converted back.
void BM_PassThrough(benchmark::State& state) {
  const int cycle = static_cast<int>(state.range(1));
  Pairs pairs(static_cast<int>(state.range(0)), cycle);
  const colour::RgbToYuvWeights weights = colour::rgb_to_yuv_weights({});
  std::vector<media::Frame> out;
  for (int i = 0; i < cycle; ++i) out.push_back(yuv420_frame(99));
  colour::ChangedBlocks blocks;
  int i = 0;
  for (auto _ : state) {
    AVFrame* p = out[i].get();
    const uint8_t* rgb = pairs.module[i].data();
    const media::PassThroughInput in{rgb, kPitch, pairs.given[i].data(), kPitch, pairs.decoded[i].get()};
    media::assemble_pass_through(in, p, blocks, [&](const colour::BlockRun& run) {
      const colour::Yuv420Planes planes{p->data[0] + run.x0, p->data[1] + run.x0 / 2, p->data[2] + run.x0 / 2,
                                       p->linesize[0],      p->linesize[1],          p->linesize[2]};
      colour::rgb32_to_yuv420(rgb + 4 * run.x0, kPitch, run.x1 - run.x0, kHeight, planes, weights, run.y0, run.y1);
    });
    benchmark::ClobberMemory();
    i = (i + 1) % cycle;
  }
  state.counters["threads"] = media::ParallelBands::shared().threads();
}
BENCHMARK(BM_PassThrough)->ArgsProduct({{0, 5, 20}, {kCycle, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Each step with the data where the render leaves it. The pictures cycle
// over four frames (from memory, as frames a few apart are), and each step
// first runs, untimed, what comes before it in the render:
// - argument 0, the module's copy: the decoded picture converted to RGB32
//   on the band pool, then timed the copy of that picture into the
//   module's own frame (a frame copy, source warm, destination cold);
// - argument 1, the pass-through: converted and copied as above, bars over
//   `percent` of the copy, then timed the comparison, the decoded samples
//   copied and the changed blocks converted, on the band pool.
// So the pass-through is set beside a frame copy measured the same way.
void BM_InRenderOrder(benchmark::State& state) {
  const bool pass = state.range(0) != 0;
  const int percent = static_cast<int>(state.range(1));
  Pairs pairs(0);
  const colour::YuvToRgbWeights to_rgb = colour::yuv_to_rgb_weights({});
  const colour::RgbToYuvWeights to_yuv = colour::rgb_to_yuv_weights({});
  std::vector<std::vector<uint8_t>> given(kCycle, std::vector<uint8_t>(kRgbBytes)), module = given;
  std::vector<media::Frame> out;
  for (int i = 0; i < kCycle; ++i) out.push_back(yuv420_frame(99));
  colour::ChangedBlocks blocks;
  media::ParallelBands& pool = media::ParallelBands::shared();
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const AVFrame* d = pairs.decoded[i].get();
    uint8_t* g = given[i].data();
    uint8_t* m = module[i].data();
    pool.run(kHeight, [&](int first, int last) {
      colour::yuv420_to_rgb32(d->data[0], d->linesize[0], d->data[1], d->linesize[1], d->data[2], d->linesize[2],
                             kWidth, kHeight, g, kPitch, to_rgb, first, last);
    });
    if (pass) {
      std::memcpy(m, g, kRgbBytes);
      paint_bars(m, percent);
      state.ResumeTiming();
      AVFrame* p = out[i].get();
      const media::PassThroughInput in{m, kPitch, g, kPitch, d};
      media::assemble_pass_through(in, p, blocks, [&](const colour::BlockRun& run) {
        const colour::Yuv420Planes planes{p->data[0] + run.x0, p->data[1] + run.x0 / 2, p->data[2] + run.x0 / 2,
                                         p->linesize[0],      p->linesize[1],          p->linesize[2]};
        colour::rgb32_to_yuv420(m + 4 * run.x0, kPitch, run.x1 - run.x0, kHeight, planes, to_yuv, run.y0, run.y1);
      });
    } else {
      state.ResumeTiming();
      std::memcpy(m, g, kRgbBytes);
    }
    benchmark::ClobberMemory();
    i = (i + 1) % kCycle;
  }
  state.counters["threads"] = pass ? pool.threads() : 1;
}
BENCHMARK(BM_InRenderOrder)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 5})
    ->Args({1, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What it replaces: the whole picture converted back, on one thread.
void BM_WholeBackConversion(benchmark::State& state) {
  Pairs pairs(5);
  const colour::RgbToYuvWeights weights = colour::rgb_to_yuv_weights({});
  std::vector<media::Frame> out;
  for (int i = 0; i < kCycle; ++i) out.push_back(yuv420_frame(99));
  int i = 0;
  for (auto _ : state) {
    AVFrame* p = out[i].get();
    const colour::Yuv420Planes planes{p->data[0], p->data[1], p->data[2], p->linesize[0], p->linesize[1], p->linesize[2]};
    colour::rgb32_to_yuv420(pairs.module[i].data(), kPitch, kWidth, kHeight, planes, weights);
    benchmark::ClobberMemory();
    i = (i + 1) % kCycle;
  }
}
BENCHMARK(BM_WholeBackConversion)->Unit(benchmark::kMillisecond);

// The least a render adds to a plain transcode on one core, whatever the
// overlay: the decoded picture to RGB32 (for the module), the module's copy
// of it into its new frame, and the comparison of the two. Set it beside
// ffmpeg's own time per frame at one core (bench/end_to_end.sh) to see how
// close to it one core can come.
void BM_RoundTripFloor(benchmark::State& state) {
  Pairs pairs(0);
  std::vector<std::vector<uint8_t>> rgb(kCycle, std::vector<uint8_t>(kRgbBytes)), copy = rgb;
  const colour::YuvToRgbWeights weights = colour::yuv_to_rgb_weights({colour::YuvMatrix::kBt709, false});
  colour::ChangedBlocks blocks;
  int i = 0;
  for (auto _ : state) {
    const AVFrame* p = pairs.decoded[i].get();
    colour::yuv420_to_rgb32(p->data[0], p->linesize[0], p->data[1], p->linesize[1], p->data[2], p->linesize[2], kWidth,
                           kHeight, rgb[i].data(), kPitch, weights);
    std::memcpy(copy[i].data(), rgb[i].data(), kRgbBytes);
    colour::find_changed_blocks(copy[i].data(), kPitch, rgb[i].data(), kPitch, kWidth, kHeight, 1, 1, blocks);
    benchmark::DoNotOptimize(blocks.changed);
    i = (i + 1) % kCycle;
  }
}
BENCHMARK(BM_RoundTripFloor)->Unit(benchmark::kMillisecond);

struct Forward {
  std::vector<media::Frame> in;
  std::vector<std::vector<uint8_t>> rgb;
  Forward() {
    for (int i = 0; i < kCycle; ++i) {
      in.push_back(yuv420_frame(3 + i));
      rgb.emplace_back(kRgbBytes);
    }
  }
};

// 8-bit 4:2:0 BT.709 limited range to RGB32, our kernel: one thread, or the
// band pool the source clip uses.
void BM_ForwardOwnKernel(benchmark::State& state) {
  Forward f;
  const bool pooled = state.range(0) != 0;
  const colour::YuvToRgbWeights weights = colour::yuv_to_rgb_weights({colour::YuvMatrix::kBt709, false});
  int i = 0;
  for (auto _ : state) {
    const AVFrame* p = f.in[i].get();
    uint8_t* rgb = f.rgb[i].data();
    auto job = [&](int first, int last) {
      colour::yuv420_to_rgb32(p->data[0], p->linesize[0], p->data[1], p->linesize[1], p->data[2], p->linesize[2],
                             kWidth, kHeight, rgb, kPitch, weights, first, last);
    };
    if (pooled)
      media::ParallelBands::shared().run(kHeight, job);
    else
      job(0, kHeight);
    benchmark::ClobberMemory();
    i = (i + 1) % kCycle;
  }
  state.counters["threads"] = pooled ? media::ParallelBands::shared().threads() : 1;
}
BENCHMARK(BM_ForwardOwnKernel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The general planar kernel (deep samples, 4:2:2) on one thread: 10-bit
// 4:2:0, 8-bit 4:2:2 and 10-bit 4:2:2, BT.709 limited range.
void BM_ForwardPlanar(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0)), sy = static_cast<int>(state.range(1));
  const int bytes = depth > 8 ? 2 : 1, ch = kHeight >> sy;
  std::mt19937 random(5);
  std::vector<std::vector<uint8_t>> planes;
  for (int i = 0; i < 3 * kCycle; ++i) {
    std::vector<uint8_t> p(static_cast<size_t>(kWidth) * (i % 3 ? ch / 2 * 2 : kHeight) * bytes);
    for (size_t k = 0; k < p.size(); k += bytes) {
      const uint32_t v = (16u << (depth - 8)) + random() % (220u << (depth - 8));
      p[k] = static_cast<uint8_t>(v);
      if (bytes == 2) p[k + 1] = static_cast<uint8_t>(v >> 8);
    }
    planes.push_back(std::move(p));
  }
  std::vector<std::vector<uint8_t>> rgb(kCycle, std::vector<uint8_t>(kRgbBytes));
  const colour::YuvToRgbWeights weights = colour::yuv_to_rgb_weights({colour::YuvMatrix::kBt709, false}, depth);
  int i = 0;
  for (auto _ : state) {
    const colour::PlanarYuv in{{planes[3 * i].data(), planes[3 * i + 1].data(), planes[3 * i + 2].data()},
                              {kWidth * bytes, kWidth / 2 * bytes, kWidth / 2 * bytes},
                              depth,
                              1,
                              sy};
    colour::planar_yuv_to_rgb32(in, kWidth, kHeight, rgb[i].data(), kPitch, weights);
    benchmark::ClobberMemory();
    i = (i + 1) % kCycle;
  }
}
BENCHMARK(BM_ForwardPlanar)->Args({10, 1})->Args({8, 0})->Args({10, 0})->Unit(benchmark::kMillisecond);

// swscale, BT.709 limited range, bottom line first as the host wants:
// its default (fast) path, and the accurate one.
void BM_ForwardSwscale(benchmark::State& state) {
  Forward f;
  const int flags = state.range(0) ? SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT : SWS_POINT;
  SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_BGR0, flags,
                                   nullptr, nullptr, nullptr);
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  sws_setColorspaceDetails(sws, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
  int i = 0;
  for (auto _ : state) {
    uint8_t* dst[4] = {f.rgb[i].data() + (kHeight - 1) * static_cast<ptrdiff_t>(kPitch), nullptr, nullptr, nullptr};
    const int dst_stride[4] = {-kPitch, 0, 0, 0};
    sws_scale(sws, f.in[i]->data, f.in[i]->linesize, 0, kHeight, dst, dst_stride);
    benchmark::ClobberMemory();
    i = (i + 1) % kCycle;
  }
  sws_freeContext(sws);
}
BENCHMARK(BM_ForwardSwscale)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// zimg, BT.709 limited range to full-range RGB with nearest chroma (as our
// kernel). zimg writes planar RGB only, so RGB32 would take a packing pass
// more; this is its lower bound.
void BM_ForwardZimgPlanar(benchmark::State& state) {
  Forward f;
  zimg_image_format src, dst;
  zimg_image_format_default(&src, ZIMG_API_VERSION);
  zimg_image_format_default(&dst, ZIMG_API_VERSION);
  src.width = dst.width = kWidth;
  src.height = dst.height = kHeight;
  src.pixel_type = dst.pixel_type = ZIMG_PIXEL_BYTE;
  src.subsample_w = src.subsample_h = 1;
  src.color_family = ZIMG_COLOR_YUV;
  src.matrix_coefficients = ZIMG_MATRIX_BT709;
  src.transfer_characteristics = dst.transfer_characteristics = ZIMG_TRANSFER_BT709;
  src.color_primaries = dst.color_primaries = ZIMG_PRIMARIES_BT709;
  src.pixel_range = ZIMG_RANGE_LIMITED;
  src.chroma_location = ZIMG_CHROMA_CENTER;
  dst.color_family = ZIMG_COLOR_RGB;
  dst.matrix_coefficients = ZIMG_MATRIX_RGB;
  dst.pixel_range = ZIMG_RANGE_FULL;
  zimg_graph_builder_params params;
  zimg_graph_builder_params_default(&params, ZIMG_API_VERSION);
  params.resample_filter_uv = ZIMG_RESIZE_POINT;
  zimg_filter_graph* graph = zimg_filter_graph_build(&src, &dst, &params);
  if (!graph) {
    state.SkipWithError("zimg cannot build the graph");
    return;
  }
  size_t tmp_size = 0;
  zimg_filter_graph_get_tmp_size(graph, &tmp_size);
  void* tmp = std::aligned_alloc(64, (tmp_size + 63) / 64 * 64);
  std::vector<std::vector<uint8_t>> planes(3 * kCycle, std::vector<uint8_t>(size_t{kWidth} * kHeight));
  int i = 0;
  for (auto _ : state) {
    zimg_image_buffer_const in;
    zimg_image_buffer out;
    in.version = out.version = ZIMG_API_VERSION;
    for (int p = 0; p < 3; ++p) {
      in.plane[p].data = f.in[i]->data[p];
      in.plane[p].stride = f.in[i]->linesize[p];
      in.plane[p].mask = ZIMG_BUFFER_MAX;
      out.plane[p].data = planes[3 * i + p].data();
      out.plane[p].stride = kWidth;
      out.plane[p].mask = ZIMG_BUFFER_MAX;
    }
    zimg_filter_graph_process(graph, &in, &out, tmp, nullptr, nullptr, nullptr, nullptr);
    benchmark::ClobberMemory();
    i = (i + 1) % kCycle;
  }
  std::free(tmp);
  zimg_filter_graph_free(graph);
}
BENCHMARK(BM_ForwardZimgPlanar)->Unit(benchmark::kMillisecond);

}  // namespace
