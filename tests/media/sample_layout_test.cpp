/*
 * Checks how decoded audio reaches the host's layout: which host sample type each FFmpeg format
 * maps to, and which bytes media::append_host_samples adds to a vector. Each test builds small
 * arrays by hand, passes them as plane pointers, and turns the output bytes back into typed values
 * through as. No file is decoded and the tests share no state.
 */
#include "media/sample_layout.h"

#include <gtest/gtest.h>

#include <cstring>

#include "filter/host_interface.h"

namespace {

template <class T>
std::vector<T> as(const std::vector<uint8_t>& bytes) {
  // The division drops trailing bytes short of a whole T, so a wrong length needs its own check.
  std::vector<T> out(bytes.size() / sizeof(T));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

TEST(SampleLayout, HostTypeForEveryDecoderFormat) {
  struct Case {
    AVSampleFormat format;
    int type;
  };
  // Packed and planar forms share a type; 64-bit integers narrow to 32 bits, doubles to float.
  for (Case c : {Case{AV_SAMPLE_FMT_U8, SAMPLE_INT8}, Case{AV_SAMPLE_FMT_U8P, SAMPLE_INT8},
                 Case{AV_SAMPLE_FMT_S16, SAMPLE_INT16}, Case{AV_SAMPLE_FMT_S16P, SAMPLE_INT16},
                 Case{AV_SAMPLE_FMT_S32, SAMPLE_INT32}, Case{AV_SAMPLE_FMT_S32P, SAMPLE_INT32},
                 Case{AV_SAMPLE_FMT_S64P, SAMPLE_INT32}, Case{AV_SAMPLE_FMT_FLT, SAMPLE_FLOAT},
                 Case{AV_SAMPLE_FMT_FLTP, SAMPLE_FLOAT}, Case{AV_SAMPLE_FMT_DBL, SAMPLE_FLOAT},
                 Case{AV_SAMPLE_FMT_DBLP, SAMPLE_FLOAT}, Case{AV_SAMPLE_FMT_NONE, 0}})
    EXPECT_EQ(media::host_sample_type(c.format), c.type) << av_get_sample_fmt_name(c.format);
}

TEST(SampleLayout, PlanarChannelsAreInterleaved) {
  const int16_t left[3] = {1, 2, 3};
  const int16_t right[3] = {-1, -2, -3};
  const uint8_t* planes[2] = {reinterpret_cast<const uint8_t*>(left), reinterpret_cast<const uint8_t*>(right)};
  std::vector<uint8_t> out = {0xAA};  // appended after what is there
  media::append_host_samples(AV_SAMPLE_FMT_S16P, planes, 2, 3, out);
  ASSERT_EQ(out.size(), 1u + 12u);
  // With the marker byte left in, every int16_t would straddle two samples.
  out.erase(out.begin());
  EXPECT_EQ(as<int16_t>(out), (std::vector<int16_t>{1, -1, 2, -2, 3, -3}));
}

TEST(SampleLayout, DoublesBecomeFloatsAnd64BitKeepsTheTop) {
  const double packed[4] = {0.5, -1.0, 0.1, 2.0};
  const uint8_t* p1[1] = {reinterpret_cast<const uint8_t*>(packed)};
  std::vector<uint8_t> out;
  media::append_host_samples(AV_SAMPLE_FMT_DBL, p1, 2, 2, out);
  EXPECT_EQ(as<float>(out), (std::vector<float>{0.5f, -1.0f, static_cast<float>(0.1), 2.0f}));

  const double a[2] = {0.25, 0.75};
  const double b[2] = {-0.25, -0.75};
  const uint8_t* p2[2] = {reinterpret_cast<const uint8_t*>(a), reinterpret_cast<const uint8_t*>(b)};
  out.clear();
  media::append_host_samples(AV_SAMPLE_FMT_DBLP, p2, 2, 2, out);
  EXPECT_EQ(as<float>(out), (std::vector<float>{0.25f, -0.25f, 0.75f, -0.75f}));

  // The top halves are 0x12345678 and, for minus 2^32, all ones, which is -1; the low 0xFFFF is
  // dropped without rounding.
  const int64_t wide[2] = {int64_t{0x12345678} << 32 | 0xFFFF, -(int64_t{1} << 32)};
  const uint8_t* p3[1] = {reinterpret_cast<const uint8_t*>(wide)};
  out.clear();
  media::append_host_samples(AV_SAMPLE_FMT_S64, p3, 1, 2, out);
  EXPECT_EQ(as<int32_t>(out), (std::vector<int32_t>{0x12345678, -1}));
}

TEST(SampleLayout, PackedAndSingleChannelPlanarAreCopied) {
  const uint8_t bytes[4] = {0, 128, 255, 7};
  const uint8_t* planes[1] = {bytes};
  // With one channel, planar and packed data have the same bytes.
  for (AVSampleFormat f : {AV_SAMPLE_FMT_U8, AV_SAMPLE_FMT_U8P}) {
    std::vector<uint8_t> out;
    media::append_host_samples(f, planes, 1, 4, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 128, 255, 7}));
  }
}

}  // namespace
