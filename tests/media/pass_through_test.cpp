#include "media/pass_through.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "host/video_frame.h"
#include "media/parallel_bands.h"
#include "media/source_clip.h"
#include "media/writer.h"
#include "tests/media/ffmpeg_fixture.h"

namespace {

using fixture::TempDir;

constexpr int kWidth = 48, kHeight = 32, kFrames = 4;
// The overlay: odd edges, so blocks on its border are partly covered.
constexpr int kX0 = 9, kX1 = 21, kY0 = 5, kY1 = 14;

struct Layout {
  const char* pix_fmt;
  const char* encode;  // how the input is made
  int log2_w, log2_h, bytes;
};

// The module's picture: frame 0 handed back as it is, frame 1 an unchanged
// copy, the others a copy with a yellow rectangle.
PVideoFrame module_picture(const PVideoFrame& given, int n) {
  if (n == 0) return given;
  PVideoFrame out = host::copy_frame(*given);
  if (n == 1) return out;
  for (int y = kY0; y < kY1; ++y)
    for (int x = kX0; x < kX1; ++x) {
      const uint32_t yellow = 0xFFFF00;
      std::memcpy(out->GetWritePtr() + static_cast<ptrdiff_t>(kHeight - 1 - y) * out->GetPitch() + 4 * x, &yellow, 4);
    }
  return out;
}

// Writes the clip's frames through the module picture, with or without the
// source's origins, to FFV1 in the input's own pixel format; `cpus` as the
// writer takes it (1: the pictures made on the caller's thread).
void render(media::SourceClip& clip, const std::string& path, const char* pix_fmt, bool with_origin, int cpus = 0) {
  media::WriterOptions options;
  options.video_codec = "ffv1";
  options.pixel_format = pix_fmt;
  options.cpus = cpus;
  VideoInfo vi = clip.GetVideoInfo();
  vi.audio_samples_per_second = 0;
  auto writer = media::Writer::create(path, vi, 0, options);
  for (int n = 0; n < kFrames; ++n) {
    PVideoFrame given = clip.GetFrame(n, nullptr);
    writer->write(module_picture(given, n), {}, with_origin ? clip.origin(n) : media::FrameOrigin{});
  }
  writer->finish();
}

std::vector<uint8_t> raw_planes(const std::string& path, const char* pix_fmt) {
  std::string out;
  fixture::run("ffmpeg -nostdin -v error -i " + fixture::quote(path) + " -f rawvideo -pix_fmt " + pix_fmt + " -", &out);
  return std::vector<uint8_t>(out.begin(), out.end());
}

class PassThroughFormats : public ::testing::TestWithParam<Layout> {};

// Outside the changed blocks the file holds the decoded input sample for
// sample; inside, what converting the module's whole picture gives.
TEST_P(PassThroughFormats, UntouchedBlocksKeepTheInputsSamples) {
  const Layout& l = GetParam();
  TempDir dir;
  const std::string input = dir.file("in.mkv");
  fixture::ffmpeg("-f lavfi -i testsrc2=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                  ":rate=25 -frames:v " + std::to_string(kFrames) + " " + l.encode + " -pix_fmt " + l.pix_fmt + " " +
                  fixture::quote(input));
  Handle<media::SourceClip> clip = media::SourceClip::open(input);
  render(*clip, dir.file("kept.mkv"), l.pix_fmt, true);
  render(*clip, dir.file("whole.mkv"), l.pix_fmt, false);
  const std::vector<uint8_t> in = raw_planes(input, l.pix_fmt);
  const std::vector<uint8_t> kept = raw_planes(dir.file("kept.mkv"), l.pix_fmt);
  const std::vector<uint8_t> whole = raw_planes(dir.file("whole.mkv"), l.pix_fmt);
  const int cw = kWidth >> l.log2_w, ch = kHeight >> l.log2_h;
  const size_t frame_bytes = static_cast<size_t>(kWidth * kHeight + 2 * cw * ch) * l.bytes;
  ASSERT_EQ(in.size(), kFrames * frame_bytes);
  ASSERT_EQ(kept.size(), in.size());
  ASSERT_EQ(whole.size(), in.size());

  int differs_outside = 0;  // where converting everything would have lost the input's samples
  for (int n = 0; n < kFrames; ++n) {
    size_t at = n * frame_bytes;
    for (int plane = 0; plane < 3; ++plane) {
      const int sw = plane ? l.log2_w : 0, sh = plane ? l.log2_h : 0;
      const int w = kWidth >> sw, h = kHeight >> sh;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, at += l.bytes) {
          // The chroma block of this sample, in pixels, against the overlay.
          const int bx = (x << sw) >> l.log2_w, by = (y << sh) >> l.log2_h;
          const int px0 = bx << l.log2_w, px1 = (bx + 1) << l.log2_w;
          const int py0 = by << l.log2_h, py1 = (by + 1) << l.log2_h;
          const bool changed = n >= 2 && px1 > kX0 && px0 < kX1 && py1 > kY0 && py0 < kY1;
          const std::vector<uint8_t>& want = changed ? whole : in;
          ASSERT_EQ(0, std::memcmp(&kept[at], &want[at], l.bytes))
              << l.pix_fmt << " frame " << n << " plane " << plane << " sample " << x << "," << y
              << (changed ? " (changed block)" : " (unchanged block)");
          if (!changed && std::memcmp(&whole[at], &in[at], l.bytes)) ++differs_outside;
        }
    }
  }
  EXPECT_GT(differs_outside, 0) << "the whole conversion keeps every sample; the test shows nothing";

  // On one CPU the caller makes the pictures; the file is the same, and so
  // is the whole conversion.
  render(*clip, dir.file("kept_here.mkv"), l.pix_fmt, true, 1);
  render(*clip, dir.file("whole_here.mkv"), l.pix_fmt, false, 1);
  EXPECT_EQ(raw_planes(dir.file("kept_here.mkv"), l.pix_fmt), kept);
  EXPECT_EQ(raw_planes(dir.file("whole_here.mkv"), l.pix_fmt), whole);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PassThroughFormats,
                         ::testing::Values(Layout{"yuv420p", "-c:v libx264 -crf 30", 1, 1, 1},
                                           Layout{"yuv420p10le", "-c:v ffv1", 1, 1, 2},
                                           Layout{"yuv422p", "-c:v ffv1", 1, 0, 1}),
                         [](const auto& info) { return std::string(info.param.pix_fmt); });

// The one pass that builds the encoder's picture, on a pool of its own so
// that the rows split into bands even on a small machine.
struct Assembly {
  AVPixelFormat format;
  int width, height;
};

class AssemblyFormats : public ::testing::TestWithParam<Assembly> {};

// Every sample of an unchanged block is the decoded one; changed blocks are
// left to the converter, which sees each of them once and nothing else; the
// flags are those of the plain comparison.
TEST_P(AssemblyFormats, CopiesUnchangedBlocksAndHandsOnTheChangedOnes) {
  const Assembly& a = GetParam();
  std::mt19937 random(7);
  auto picture = [&](uint8_t fill, bool noise) {
    media::Frame f = media::make_frame();
    f->format = a.format;
    f->width = a.width;
    f->height = a.height;
    EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
    for (int p = 0; p < 4 && f->buf[p]; ++p)
      for (size_t i = 0; i < f->buf[p]->size; ++i)
        f->buf[p]->data[i] = noise ? static_cast<uint8_t>(random() % 200) : fill;  // never the fill
    return f;
  };
  const media::Frame decoded = picture(0, true);
  media::Frame out = picture(0xEE, false);

  const int pitch = a.width * 4 + 32;
  std::vector<uint8_t> given(static_cast<size_t>(pitch) * a.height);
  for (auto& b : given) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> module = given;
  auto pixel = [&](int x, int y) { return module.data() + static_cast<size_t>(a.height - 1 - y) * pitch + 4 * x; };
  // Scattered pixels, the corners, both sides of band edges, and one
  // change to a fourth byte alone, which is no change.
  std::vector<std::pair<int, int>> touched{{0, 0}, {a.width - 1, a.height - 1}, {a.width - 1, 0}};
  for (int i = 0; i < 40; ++i) touched.emplace_back(random() % a.width, random() % a.height);
  for (int y = a.height / 3 - 3; y < a.height / 3 + 3; ++y) touched.emplace_back(a.width / 2, y);
  for (auto [x, y] : touched) pixel(x, y)[random() % 3] ^= 0x10;
  pixel(5, a.height / 2)[3] ^= 0xFF;

  const media::PassThroughInput in{module.data(), pitch, given.data(), pitch, decoded.get()};
  colour::ChangedBlocks changed, plain;
  std::mutex mutex;
  std::vector<colour::BlockRun> runs;
  media::ParallelBands pool(3);
  media::assemble_pass_through(
      in, out.get(), changed,
      [&](const colour::BlockRun& run) {
        std::lock_guard lock(mutex);
        runs.push_back(run);
      },
      pool);
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(a.format);
  colour::find_changed_blocks(module.data(), pitch, given.data(), pitch, a.width, a.height, d->log2_chroma_w,
                             d->log2_chroma_h, plain);
  ASSERT_EQ(changed.flags, plain.flags);
  EXPECT_EQ(changed.changed, plain.changed);
  EXPECT_GT(changed.changed, 10);

  // Each changed block in exactly one run, and only changed blocks.
  std::vector<int> seen(changed.flags.size(), 0);
  for (const colour::BlockRun& run : runs) {
    const int row = run.y0 >> changed.log2_h;
    EXPECT_EQ(run.y0, row << changed.log2_h);
    EXPECT_EQ(run.y1, std::min(a.height, (row + 1) << changed.log2_h));
    for (int c = run.x0 >> changed.log2_w; (c << changed.log2_w) < run.x1; ++c) {
      EXPECT_TRUE(changed.at(c, row)) << "block " << c << "," << row << " converted but unchanged";
      ++seen[static_cast<size_t>(row) * changed.columns + c];
    }
  }
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], changed.flags[i]) << "block " << i;

  // The samples: decoded in unchanged blocks, untouched in changed ones.
  for (int c = 0; c < d->nb_components; ++c) {
    const AVComponentDescriptor& comp = d->comp[c];
    const bool chroma = c == 1 || c == 2;
    const int sw = chroma ? d->log2_chroma_w : 0, sh = chroma ? d->log2_chroma_h : 0;
    const int w = -((-a.width) >> sw), h = -((-a.height) >> sh);
    const int bytes = (comp.depth + 7) / 8;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t at = static_cast<size_t>(y) * out->linesize[comp.plane] + x * comp.step + comp.offset;
        const bool block_changed = changed.at((x << sw) >> changed.log2_w, (y << sh) >> changed.log2_h);
        for (int b = 0; b < bytes; ++b) {
          const size_t from = static_cast<size_t>(y) * decoded->linesize[comp.plane] + x * comp.step + comp.offset + b;
          const uint8_t want = block_changed ? 0xEE : decoded->data[comp.plane][from];
          ASSERT_EQ(out->data[comp.plane][at + b], want)
              << av_get_pix_fmt_name(a.format) << " component " << c << " sample " << x << "," << y;
        }
      }
  }
}

// With the area where the pictures can differ given, the blocks it reaches
// are compared as before and the others are taken as unchanged unread.
TEST_P(AssemblyFormats, AnAreaLimitsTheComparisonToTheBlocksItReaches) {
  const Assembly& a = GetParam();
  std::mt19937 random(11);
  media::Frame decoded = media::make_frame(), out = media::make_frame();
  for (AVFrame* f : {decoded.get(), out.get()}) {
    f->format = a.format;
    f->width = a.width;
    f->height = a.height;
    ASSERT_GE(av_frame_get_buffer(f, 0), 0);
  }
  const int pitch = a.width * 4 + 16;
  std::vector<uint8_t> given(static_cast<size_t>(pitch) * a.height);
  for (auto& b : given) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> module = given;
  for (int i = 0; i < 400; ++i)
    module[static_cast<size_t>(random() % a.height) * pitch + 4 * (random() % a.width) + random() % 3] ^= 0x21;
  const media::FrameOrigin::Area area{a.width / 4 + 1, a.height / 5 + 1, a.width * 3 / 4 - 1, a.height * 2 / 3};
  const media::PassThroughInput in{module.data(), pitch, given.data(), pitch, decoded.get(), area};
  colour::ChangedBlocks changed, plain;
  media::ParallelBands pool(3);
  media::assemble_pass_through(in, out.get(), changed, {}, pool);
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(a.format);
  colour::find_changed_blocks(module.data(), pitch, given.data(), pitch, a.width, a.height, d->log2_chroma_w,
                             d->log2_chroma_h, plain);
  int inside = 0, outside = 0;
  for (int r = 0; r < plain.rows; ++r)
    for (int c = 0; c < plain.columns; ++c) {
      const int x0 = c << plain.log2_w, y0 = r << plain.log2_h;
      const bool reached = x0 < area.x1 && x0 + (1 << plain.log2_w) > area.x0 && y0 < area.y1 &&
                           y0 + (1 << plain.log2_h) > area.y0;
      EXPECT_EQ(changed.at(c, r), reached && plain.at(c, r)) << "block " << c << "," << r;
      (reached ? inside : outside) += plain.at(c, r);
    }
  EXPECT_GT(inside, 5);
  EXPECT_GT(outside, 5);
}

INSTANTIATE_TEST_SUITE_P(Formats, AssemblyFormats,
                         ::testing::Values(Assembly{AV_PIX_FMT_YUV420P, 70, 402}, Assembly{AV_PIX_FMT_YUV422P, 69, 301},
                                           Assembly{AV_PIX_FMT_YUV420P10LE, 66, 300},
                                           Assembly{AV_PIX_FMT_YUV444P, 67, 257}, Assembly{AV_PIX_FMT_NV12, 68, 390}),
                         [](const auto& info) { return std::string(av_get_pix_fmt_name(info.param.format)); });

}  // namespace
