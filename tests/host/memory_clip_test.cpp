/*
 * Checks the in-memory clip and the pattern frames that other host tests build on. Audio reads
 * that start before, cross or lie past the stored range are compared byte by byte with the source
 * bytes or silence, once per sample type. Frame requests are checked for clamping, repetition and
 * call counting, and pattern frames for their dependence on seed and position.
 */
#include "tests/support/memory_clip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/script_environment.h"

namespace {

// The byte that silence consists of depends on the type: 8-bit samples are unsigned with their
// middle at 0x80, while the other types use zero bytes.
struct SilenceCase {
  int sample_type;
  uint8_t zero;
};

class MemoryClipAudio : public ::testing::TestWithParam<SilenceCase> {};

// Five sample frames of two channels; the bytes count up from 1 so every one is told apart from silence.
TEST_P(MemoryClipAudio, OutsideTheRangeReadsAsSilence) {
  const SilenceCase c = GetParam();
  const int frame_bytes = 2 * bytes_per_sample(c.sample_type);
  std::vector<uint8_t> audio(static_cast<size_t>(5 * frame_bytes));
  // The widest type gives 5 * 8 = 40 bytes, so the values run from 1 to at most 40 and match
  // neither silence byte nor the 0x5A fill.
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(i + 1);
  host::ScriptEnvironment env;
  test_support::MemoryClip clip(test_support::rgb32_info(8, 8, 25, 1, 1, 8000, c.sample_type, 2, 5), {}, audio);

  struct Read {
    int64_t start, count;
  };
  // The read from -3 for 10 gives three frames of silence, the five stored ones and two more of
  // silence. The last read ends at exactly INT64_MAX, the largest end that start + count can reach
  // without overflow.
  for (Read r :
       {Read{-3, 10}, Read{0, 5}, Read{-2, 2}, Read{4, 3}, Read{5, 2}, Read{-100, 3}, Read{INT64_MAX - 1, 1}}) {
    // One guard sample frame after the request shows nothing is written past it.
    std::vector<uint8_t> buf(static_cast<size_t>((r.count + 1) * frame_bytes), 0x5A);
    // The buffer is filled with 0x5A beforehand, so silence has to be written; bytes left alone
    // would fail the comparison.
    clip.GetAudio(buf.data(), r.start, r.count, &env);
    for (int64_t k = 0; k < r.count; ++k) {
      const int64_t s = r.start + k;
      for (int b = 0; b < frame_bytes; ++b) {
        const uint8_t want = s >= 0 && s < 5 ? audio[static_cast<size_t>(s * frame_bytes + b)] : c.zero;
        ASSERT_EQ(buf[static_cast<size_t>(k * frame_bytes + b)], want) << "start " << r.start << " frame " << s;
      }
    }
    for (int b = 0; b < frame_bytes; ++b) EXPECT_EQ(buf[static_cast<size_t>(r.count * frame_bytes + b)], 0x5A);
  }
  // One call for each entry in the list above; the number changes with the list.
  EXPECT_EQ(clip.get_audio_calls, 7);
}

INSTANTIATE_TEST_SUITE_P(SampleTypes, MemoryClipAudio,
                         ::testing::Values(SilenceCase{SAMPLE_INT8, 0x80}, SilenceCase{SAMPLE_INT16, 0},
                                           SilenceCase{SAMPLE_INT24, 0}, SilenceCase{SAMPLE_INT32, 0},
                                           SilenceCase{SAMPLE_FLOAT, 0}));

TEST(MemoryClip, AudioShorterThanDeclaredEndsInSilence) {
  host::ScriptEnvironment env;
  // The header declares 100 mono 16-bit samples but only 4 bytes, two samples, are given. Reading
  // four samples yields those two and then 4 zero bytes.
  test_support::MemoryClip clip(test_support::rgb32_info(8, 8, 25, 1, 1, 8000, SAMPLE_INT16, 1, 100), {}, {1, 2, 3, 4});
  std::vector<uint8_t> buf(8, 0x5A);
  clip.GetAudio(buf.data(), 0, 4, &env);
  EXPECT_EQ(buf, (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));
}

TEST(MemoryClip, FramesRepeatAndClampAndAreCounted) {
  host::ScriptEnvironment env;
  VideoInfo vi = test_support::rgb32_info(8, 4, 25, 1, 5, 0, SAMPLE_INT16, 0, 0);
  PVideoFrame a = test_support::pattern_frame(vi, 1), b = test_support::pattern_frame(vi, 2);
  // Two stored frames serve a clip of five, so frame 3 is 3 % 2 = 1, which is b. Clamping has to
  // come before the repetition: 99 becomes 4 and gives a, whereas 99 % 2 would give b.
  test_support::MemoryClip clip(vi, {a, b}, {}, true);
  EXPECT_EQ(clip.GetFrame(0, &env), a);
  EXPECT_EQ(clip.GetFrame(3, &env), b);
  EXPECT_EQ(clip.GetFrame(4, &env), a);
  EXPECT_EQ(clip.GetFrame(-8, &env), a);
  EXPECT_EQ(clip.GetFrame(99, &env), a) << "clamped to frame 4";
  EXPECT_EQ(clip.get_frame_calls, 5);
  EXPECT_TRUE(clip.GetParity(0));
  EXPECT_EQ(clip.GetVideoInfo().num_frames, 5);

  // With no stored frames the clip still answers, with a frame of the declared size: 8 pixels of 4
  // bytes make a row of 32.
  test_support::MemoryClip blank(vi, {}, {});
  PVideoFrame f = blank.GetFrame(2, &env);
  EXPECT_EQ(f->GetRowSize(), 32);
  EXPECT_EQ(f->GetHeight(), 4);
  EXPECT_EQ(f->GetReadPtr()[0], 0);
}

TEST(PatternFrame, DependsOnSeedAndPosition) {
  VideoInfo vi = test_support::rgb32_info(9, 3, 25, 1, 1, 0, SAMPLE_INT16, 0, 0);
  PVideoFrame a = test_support::pattern_frame(vi, 1), again = test_support::pattern_frame(vi, 1), b = test_support::pattern_frame(vi, 2);
  // Row 0 is compared with the same row under another seed and with row 1 of its own frame; all 36
  // bytes must differ in both cases.
  int same = 0, rows_differ = 0;
  for (int x = 0; x < a->GetRowSize(); ++x) {
    EXPECT_EQ(a->GetReadPtr()[x], again->GetReadPtr()[x]);
    same += a->GetReadPtr()[x] == b->GetReadPtr()[x];
    rows_differ += a->GetReadPtr()[x] != a->GetReadPtr()[a->GetPitch() + x];
  }
  EXPECT_EQ(same, 0);
  EXPECT_EQ(rows_differ, a->GetRowSize());
}

}  // namespace
