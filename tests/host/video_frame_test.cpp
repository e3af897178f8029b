/*
 * Tests how the host allocates, reuses and copies video frames. Each PVideoFrame held counts as a
 * reference, and that count decides two things checked here: when a buffer goes back to the pool
 * for the next frame of its size, and whether MakeWritable must copy. The layout tests run over a
 * table of widths and alignments, while the copying tests use pattern frames whose content can be
 * made again for comparison.
 */
#include "host/video_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tests/support/memory_clip.h"
#include "host/script_environment.h"

namespace {

// want_align is the alignment that results, which may exceed the one asked for: a request for 8
// yields 16.
struct AlignCase {
  int width, align, want_align;
};

class FrameAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(FrameAlignment, RowsAlignedPitchPadded) {
  const AlignCase c = GetParam();
  VideoInfo vi = test_support::rgb32_info(c.width, 5, 25, 1, 1, 0, SAMPLE_INT16, 0, 0);
  host::ScriptEnvironment env;
  PVideoFrame f = env.NewVideoFrame(vi, c.align);
  EXPECT_EQ(f->RefCount(), 1);
  EXPECT_EQ(f->GetRowSize(), c.width * 4);
  EXPECT_EQ(f->GetHeight(), 5);
  EXPECT_GE(f->GetPitch(), f->GetRowSize());
  EXPECT_GE(f->GetPitch(), 16);
  EXPECT_EQ(f->GetPitch() % c.want_align, 0);
  // Rounds the row up to a multiple of the alignment: width 17 has 68 bytes, and (68 + 63) / 64 *
  // 64 = 128.
  const int padded = (f->GetRowSize() + c.want_align - 1) / c.want_align * c.want_align;
  // Width 0 rounds to 0, yet a pitch of 16 is still expected, so the minimum applies to an empty
  // row too.
  EXPECT_EQ(f->GetPitch(), padded > 16 ? padded : std::max(16, c.want_align)) << "no more padding than needed";
  EXPECT_EQ(reinterpret_cast<uintptr_t>(f->GetReadPtr()) % static_cast<uintptr_t>(c.want_align), 0u);
}

TEST_P(FrameAlignment, ZeroedFrameIsZeroPaddingIncluded) {
  const AlignCase c = GetParam();
  VideoInfo vi = test_support::rgb32_info(c.width, 5, 25, 1, 1, 0, SAMPLE_INT16, 0, 0);
  {
    // Leave a dirty buffer of the same size in the pool first.
    PVideoFrame dirty = host::new_frame(vi);
    // The fill spans the whole pitch, not just the row size, so the padding is dirty as well.
    std::memset(dirty->GetWritePtr(), 0xAB, static_cast<size_t>(dirty->GetPitch()) * 5);
  }
  PVideoFrame f = host::zeroed_frame(vi);
  for (int y = 0; y < 5; ++y) {
    const uint8_t* row = f->GetReadPtr() + y * f->GetPitch();
    for (int x = 0; x < f->GetPitch(); ++x) ASSERT_EQ(row[x], 0) << "x " << x << " y " << y;
  }
}

TEST(FramePool, ReleasedBufferServesTheNextFrameOfItsSize) {
  VideoInfo vi = test_support::rgb32_info(1920, 1080, 25, 1, 1, 0, SAMPLE_INT16, 0, 0);
  // Kept only as an address to compare; the frame it came from is gone after the block, so it must
  // not be read through.
  const uint8_t* first;
  {
    PVideoFrame f = host::new_frame(vi);
    first = f->GetReadPtr();
  }
  PVideoFrame again = host::new_frame(vi);
  EXPECT_EQ(again->GetReadPtr(), first);
  PVideoFrame other = host::new_frame(vi);  // the first is still held: a buffer of its own
  EXPECT_NE(other->GetReadPtr(), first);
}

INSTANTIATE_TEST_SUITE_P(Widths, FrameAlignment,
                         ::testing::Values(AlignCase{0, 16, 16}, AlignCase{1, 16, 16}, AlignCase{3, 16, 16},
                                           AlignCase{4, 16, 16}, AlignCase{5, 16, 16}, AlignCase{333, 16, 16},
                                           AlignCase{640, 16, 16}, AlignCase{3, 8, 16}, AlignCase{17, 64, 64},
                                           AlignCase{100, 32, 32}));

TEST(Frame, RowSizeFollowsPixelType) {
  VideoInfo vi = test_support::rgb32_info(7, 3, 25, 1, 1, 0, SAMPLE_INT16, 0, 0);
  vi.pixel_type = CS_BGR24;
  // Seven pixels of 3 bytes make 21, and of 2 bytes 14; the row size is the picture alone, without
  // the padding in the pitch.
  EXPECT_EQ(host::new_frame(vi)->GetRowSize(), 21);
  vi.pixel_type = CS_YUY2;
  EXPECT_EQ(host::new_frame(vi)->GetRowSize(), 14);
}

TEST(Frame, BadSizesAndAlignmentsThrow) {
  VideoInfo vi = test_support::rgb32_info(8, 8, 25, 1, 1, 0, SAMPLE_INT16, 0, 0);
  // 24 is not a power of two.
  EXPECT_THROW(host::new_frame(vi, 24), AvisynthError);
  vi.height = -1;
  EXPECT_THROW(host::new_frame(vi), AvisynthError);
  // The height is made good again so that the next throw can come only from the width. 2^30 pixels
  // of 4 bytes are 2^32 bytes, which wraps to 0 in 32 bits, so a check of the wrapped product
  // would see nothing odd.
  vi.height = 8;
  vi.width = 1 << 30;  // RowSize() would overflow
  EXPECT_THROW(host::new_frame(vi), AvisynthError);
}

TEST(MakeWritable, LeavesAnUnsharedFrameAlone) {
  host::ScriptEnvironment env;
  VideoInfo vi = test_support::rgb32_info(10, 4, 25, 1, 1, 0, SAMPLE_INT16, 0, 0);
  PVideoFrame f = test_support::pattern_frame(vi, 3);
  const uint8_t* before = f->GetReadPtr();
  // False means no copy was made: f is the only holder, so its buffer stays where it is.
  EXPECT_FALSE(env.MakeWritable(&f));
  EXPECT_EQ(f->GetReadPtr(), before);
  EXPECT_TRUE(f->IsWritable());
}

TEST(MakeWritable, CopiesASharedFrameWithTheSamePicture) {
  host::ScriptEnvironment env;
  VideoInfo vi = test_support::rgb32_info(13, 6, 25, 1, 1, 0, SAMPLE_INT16, 0, 0);
  PVideoFrame original = test_support::pattern_frame(vi, 9);
  // Copies the handle and not the picture, which raises the count to 2.
  PVideoFrame f = original;
  ASSERT_EQ(original->RefCount(), 2);
  // f is pointed at a new frame and gives up its share of the old one, so the original drops back
  // to a count of 1.
  EXPECT_TRUE(env.MakeWritable(&f));
  EXPECT_NE(f.get(), original.get());
  EXPECT_TRUE(f->IsWritable());
  EXPECT_EQ(original->RefCount(), 1);
  ASSERT_EQ(f->GetRowSize(), original->GetRowSize());
  ASSERT_EQ(f->GetHeight(), original->GetHeight());
  for (int y = 0; y < 6; ++y) {
    // Compared row by row over the row size, because the two pitches need not be equal and padding
    // is not part of the picture.
    EXPECT_EQ(std::memcmp(f->GetReadPtr() + y * f->GetPitch(), original->GetReadPtr() + y * original->GetPitch(),
                          static_cast<size_t>(f->GetRowSize())),
              0)
        << "row " << y;
  }
  // Writing the copy leaves the original's picture as it was.
  const uint8_t first = original->GetReadPtr()[0];
  f->GetWritePtr()[0] = static_cast<uint8_t>(first + 1);
  EXPECT_EQ(original->GetReadPtr()[0], first);
}

TEST(MakeWritable, CopiesAFrameAClipStillHolds) {
  host::ScriptEnvironment env;
  VideoInfo vi = test_support::rgb32_info(8, 2, 25, 1, 3, 0, SAMPLE_INT16, 0, 0);
  PVideoFrame stored = test_support::pattern_frame(vi, 1);
  PClip clip = new test_support::MemoryClip(vi, {stored}, {});
  PVideoFrame f = clip->GetFrame(0, &env);
  EXPECT_EQ(f, stored);
  // The clip hands out the very frame it stores, so writing without this call would change what
  // the clip returns next.
  env.MakeWritable(&f);
  f->GetWritePtr()[0] ^= 0xFF;
  // The expected byte comes from a newly made pattern; stored is the clip's own frame and would
  // have changed along with it.
  EXPECT_EQ(clip->GetFrame(0, &env)->GetReadPtr()[0], test_support::pattern_frame(vi, 1)->GetReadPtr()[0]);
}

}  // namespace
