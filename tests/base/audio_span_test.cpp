// The audio of frame n: the rule every layer slices audio by.
#include "base/audio_span.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct Clock {
  int64_t rate, num, den;
};

// Rates with and without a whole number of samples per frame, NTSC's 1001.
constexpr Clock kClocks[] = {{48000, 25, 1}, {44100, 30000, 1001}, {8000, 24000, 1001}, {100000, 3, 1}, {1, 7, 3}};

TEST(FrameAudio, StartIsTheTruncatedProductWhereItFits) {
  for (const Clock& c : kClocks) {
    for (int64_t n : {int64_t{-3}, int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{2}, int64_t{29}, int64_t{1000},
                      int64_t{2147483647}}) {
      EXPECT_EQ(base::frame_audio_start(n, c.rate, c.num, c.den), n * c.rate * c.den / c.num)
          << n << " at " << c.rate << " Hz, " << c.num << "/" << c.den;
    }
  }
}

TEST(FrameAudio, SpansTileTheAudioWithoutGapsOrOverlaps) {
  for (const Clock& c : kClocks) {
    int64_t next = base::frame_audio_start(0, c.rate, c.num, c.den);
    int64_t total = 0;
    for (int64_t n = 0; n < 3003; ++n) {
      const base::AudioSpan s = base::frame_audio_span(n, c.rate, c.num, c.den);
      EXPECT_EQ(s.start, next);
      EXPECT_GE(s.count, c.rate * c.den / c.num);
      EXPECT_LE(s.count, c.rate * c.den / c.num + 1);
      next = s.start + s.count;
      total += s.count;
    }
    EXPECT_EQ(total, base::frame_audio_start(3003, c.rate, c.num, c.den));
  }
}

TEST(FrameAudio, ExtremeRatesDoNotOverflow) {
  // n * rate * den would pass 2^63 here; the split quotient does not.
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(base::frame_audio_start(kMax, kMax, kMax, kMax), kMax * kMax);
  EXPECT_EQ(base::frame_audio_start(kMax, kMax, 3, 2), kMax * kMax / 3 * 2 + kMax * kMax % 3 * 2 / 3);
  EXPECT_EQ(base::samples_per_frame(kMax, 1, kMax), kMax * kMax);
}

TEST(FrameAudio, SamplesPerFrameTruncates) {
  EXPECT_EQ(base::samples_per_frame(48000, 25, 1), 1920);
  EXPECT_EQ(base::samples_per_frame(44100, 30000, 1001), 1471);  // 1471.47
  EXPECT_EQ(base::samples_per_frame(8000, 24000, 1001), 333);    // 333.67
}

struct PaddedCase {
  int64_t start, count, held;
  base::PaddedRead want;
};

TEST(PaddedRead, SplitsARequestIntoSilenceHeldAudioAndSilence) {
  const PaddedCase cases[] = {
      {0, 10, 100, {0, 0, 10, 0}},    // inside
      {-4, 10, 100, {4, 0, 6, 0}},    // starts before the clip
      {95, 10, 100, {0, 95, 5, 5}},   // runs past its end
      {-5, 110, 100, {5, 0, 100, 5}}, // both
      {-20, 10, 100, {10, -10, 0, 0}},  // wholly before: all silence
      {100, 10, 100, {0, 100, 0, 10}},  // wholly after
      {0, 10, 0, {0, 0, 0, 10}},      // nothing held
      {0, 10, -3, {0, 0, 0, 10}},     // a negative length holds nothing
      {5, 0, 100, {0, 0, 0, 0}},      // nothing asked
      {5, -2, 100, {0, 0, 0, 0}},
  };
  for (const PaddedCase& c : cases) {
    const base::PaddedRead r = base::padded_read(c.start, c.count, c.held);
    EXPECT_EQ(r.before, c.want.before) << c.start << "+" << c.count;
    EXPECT_EQ(r.inside, c.want.inside) << c.start << "+" << c.count;
    EXPECT_EQ(r.after, c.want.after) << c.start << "+" << c.count;
    if (r.inside > 0) {
      EXPECT_EQ(r.first, c.want.first) << c.start << "+" << c.count;
    }
    EXPECT_EQ(r.before + r.inside + r.after, c.count > 0 ? c.count : 0);
  }
}

}  // namespace
