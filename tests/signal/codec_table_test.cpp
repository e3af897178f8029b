// Trains through real lossy codecs, made in the test with FFmpeg's encoders,
// each row compared frame by frame with the lossless copy. Conditioned, every
// row decodes the same channel count as the lossless copy on every frame,
// with width errors within 25 us at the 99th percentile and the row's bound
// at the 99.9th. Each row prints its figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "signal/channel_survey.h"
#include "signal/conditioned_reader.h"
#include "signal/frame_outcomes.h"
#include "tests/signal/codec_round_trip.h"
#include "tests/signal/flight_fixture.h"

namespace {

using namespace signal_test;

struct CodecRow {
  const char* encoder;
  int64_t bitrate;
  int32_t rate;
  int32_t train_channel;  // from 0
  double voice;           // the other channel's sound, of full scale
  double p999_us;         // bound on the width error's 99.9th percentile
};

std::string row_name(const ::testing::TestParamInfo<CodecRow>& info) {
  const CodecRow& r = info.param;
  return std::string(r.encoder) + "_" + std::to_string(r.bitrate / 1000) + "k_" + std::to_string(r.rate) + "_ch" +
         std::to_string(r.train_channel + 1) + (r.voice > 0.0 ? "_voice" : "_quiet");
}

struct Comparison {
  int32_t frames = 0;
  int32_t count_differs = 0;
  std::vector<double> width_errors;  // |lossy - lossless| per decoded channel, microseconds
};

// The decoder's view of every frame's window (25 fps, frames 1 on), lossless against lossy.
Comparison compare(const std::vector<int32_t>& lossless, sig::SampleReader lossy, int32_t rate) {
  Comparison c;
  const int64_t spf = rate / 25;
  const auto frames = static_cast<int32_t>(static_cast<int64_t>(lossless.size()) / spf);
  std::vector<int32_t> window(static_cast<size_t>(2 * spf));
  for (int32_t n = 1; n < frames; ++n) {
    const int64_t start = (n - 1) * spf;
    telemetry::ChannelTable want, got;
    const std::span<const int32_t> clean(lossless.data() + start, window.size());
    sig::decode_window(clean, rate, &want);
    lossy(start, window);
    sig::decode_window(window, rate, &got);
    ++c.frames;
    if (want.channel_count != got.channel_count) {
      ++c.count_differs;
      continue;
    }
    for (int32_t k = 1; k <= want.channel_count; ++k) c.width_errors.push_back(std::abs(got.value[k] - want.value[k]));
  }
  return c;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(std::min<double>(v.size() - 1, std::floor(p * v.size())))];
}

class CodecTable : public ::testing::TestWithParam<CodecRow> {};

TEST_P(CodecTable, LossyDecodesAsLossless) {
  const CodecRow row = GetParam();
  if (!have_encoder(row.encoder)) GTEST_SKIP() << row.encoder << " is not in this libavcodec";
  Flight f;
  f.rate = row.rate;
  f.train_channel = row.train_channel;
  f.voice_amplitude = row.voice;
  const int64_t count = 2 * static_cast<int64_t>(row.rate);
  const std::vector<int16_t> clean = make_flight(f, count);
  const std::vector<int16_t> lossy =
      lossy_copy(clean, f.channels, row.rate, row.encoder, row.bitrate, row.train_channel);
  const std::vector<int32_t> lossless_train = channel_of(clean, f.channels, row.train_channel);
  const std::vector<int32_t> lossy_train = channel_of(lossy, f.channels, row.train_channel);

  const auto raw = signal_test::reader_of(lossy_train);
  // As the command does: the survey of the channel tells the train's shape.
  sig::SurveyPlan plan;
  plan.total_samples = static_cast<int64_t>(lossy_train.size());
  plan.rate = row.rate;
  const sig::ChannelReport survey = sig::survey_channel(raw, plan, 0, row.train_channel + 1);
  ASSERT_TRUE(survey.has_train());
  sig::ConditionedReader conditioned(raw, row.rate, &survey.train, static_cast<int64_t>(lossy_train.size()),
                                     sig::Coding::lossy);
  const Comparison before = compare(lossless_train, raw, row.rate);
  const Comparison after = compare(
      lossless_train, [&](int64_t s, std::span<int32_t> o) { conditioned.read(s, o); }, row.rate);
  std::printf(
      "%-10s %4lldk %5d ch%d %s: raw %2d/%d frames differ, p99.9 %.0f us; conditioned %d differ, width error p99 %.0f "
      "us, p99.9 %.0f us, max %.0f us\n",
      row.encoder, static_cast<long long>(row.bitrate / 1000), row.rate, row.train_channel + 1,
      row.voice > 0.0 ? "voice" : "quiet", before.count_differs, before.frames, percentile(before.width_errors, 0.999),
      after.count_differs, percentile(after.width_errors, 0.99), percentile(after.width_errors, 0.999),
      percentile(after.width_errors, 1.0));
  EXPECT_EQ(after.count_differs, 0);
  EXPECT_LE(percentile(after.width_errors, 0.99), 25.0);
  EXPECT_LE(percentile(after.width_errors, 0.999), row.p999_us);
}

// A voice on the other channel at 0.3 of full scale, or a quiet one; each
// row's bound is what it strays, with a few microseconds to spare. The copies
// are read as lossy, as the command reads an AAC, MP3 or Opus stream: where
// the train shows clearly, its edges still carry the codec's noise, and the
// ideal train (both edges of each pulse, the median of three frames) is
// written in its place (6-13 us). FFmpeg's own AAC encoder at 96k starves the
// train's channel of bits beside a loud voice: its levels wander by half the
// swing, and the train is rebuilt from its structure (22-28 us). A louder
// voice (0.5) beside AAC 128k at 44.1 kHz drags the decoder's threshold with
// overshoot inside the noise's wide margin, toward a bump short of 40 % of
// the swing. MP3 at 96k beside a voice moves edges by 50 us where the count
// stays right.
INSTANTIATE_TEST_SUITE_P(
    Codecs, CodecTable,
    ::testing::Values(CodecRow{"aac", 96000, 44100, 0, 0.0, 15}, CodecRow{"aac", 96000, 48000, 1, 0.0, 15},
                      CodecRow{"aac", 128000, 44100, 1, 0.0, 16}, CodecRow{"aac", 128000, 48000, 0, 0.0, 18},
                      CodecRow{"libopus", 96000, 48000, 1, 0.0, 11}, CodecRow{"libmp3lame", 128000, 44100, 0, 0.0, 12},
                      CodecRow{"libmp3lame", 128000, 48000, 1, 0.0, 13}, CodecRow{"aac", 96000, 44100, 0, 0.3, 33},
                      CodecRow{"aac", 96000, 48000, 1, 0.3, 27}, CodecRow{"aac", 128000, 44100, 1, 0.3, 18},
                      CodecRow{"aac", 128000, 48000, 0, 0.3, 19}, CodecRow{"libopus", 96000, 48000, 0, 0.3, 11},
                      CodecRow{"libopus", 96000, 48000, 1, 0.3, 11}, CodecRow{"libmp3lame", 128000, 44100, 0, 0.3, 18},
                      CodecRow{"libmp3lame", 128000, 48000, 1, 0.3, 21}, CodecRow{"aac", 128000, 44100, 0, 0.5, 18},
                      CodecRow{"libmp3lame", 96000, 44100, 1, 0.2, 18}),
    row_name);

}  // namespace
