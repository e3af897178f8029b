// The encoder's plan, decided from the input's properties and the options
// alone: no encoder is opened.
#include "media/encoder_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "media/media_error.h"
#include "tests/support/memory_clip.h"

namespace {

using media::PictureConverter;

// Stands in for opened footage: only the properties set here reach the plan, and the output's
// pixel format and alpha stay at their defaults until a test sets them. The default field order 1
// is AV_FIELD_PROGRESSIVE.
media::WriterOptions from_input(const std::string& pixel_format, int matrix, int range, int field_order = 1) {
  media::WriterOptions o;
  media::KeptInput kept;
  kept.video.pixel_format = pixel_format;
  kept.video.matrix = matrix;
  kept.video.range = range;
  // Only BT.709 gets primaries of its own; with another matrix they stay unspecified.
  kept.video.primaries = matrix == AVCOL_SPC_BT709 ? AVCOL_PRI_BT709 : AVCOL_PRI_UNSPECIFIED;
  kept.video.field_order = field_order;
  // A shape other than 1:1, so a plan that dropped the input's pixel shape would show.
  kept.video.sar_num = 4;
  kept.video.sar_den = 3;
  o.input = kept;
  return o;
}

// An encoder absent from the FFmpeg build throws here, by name, before a null codec can reach
// plan_encoder. The default size is even both ways, which 4:2:0 needs.
media::EncoderPlan plan(const char* encoder, const media::WriterOptions& options, int width = 64, int height = 32) {
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
  if (!codec) throw std::runtime_error(std::string("no ") + encoder + " encoder");
  const VideoInfo vi = test_support::rgb32_info(width, height, 25, 1, 1, 0, SAMPLE_INT16, 0, 0);
  return media::plan_encoder(codec, vi, options);
}

TEST(EncoderPlan, AClipOfOurOwnIsWrittenAsBt601LimitedYuv) {
  const media::EncoderPlan p = plan("libx264", {});
  EXPECT_EQ(p.pixel_format, AV_PIX_FMT_YUV420P);
  EXPECT_EQ(p.matrix, AVCOL_SPC_SMPTE170M);
  EXPECT_EQ(p.range, AVCOL_RANGE_MPEG);
  EXPECT_EQ(p.converter, PictureConverter::yuv420);
  EXPECT_EQ(p.sample_aspect.num, 1);
  EXPECT_FALSE(p.interlaced);
}

TEST(EncoderPlan, CameraFootageKeepsItsMatrixRangeAndPixelShape) {
  const media::EncoderPlan p = plan("libx264", from_input("yuv420p", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG));
  EXPECT_EQ(p.pixel_format, AV_PIX_FMT_YUV420P);
  EXPECT_EQ(p.matrix, AVCOL_SPC_BT709);
  EXPECT_EQ(p.primaries, AVCOL_PRI_BT709);
  EXPECT_EQ(p.range, AVCOL_RANGE_MPEG);
  // The matrix is held twice, as FFmpeg's number and as the colour code's own value; both have to
  // name the same one.
  EXPECT_EQ(p.encoding.matrix, colour::YuvMatrix::kBt709);
  EXPECT_FALSE(p.encoding.full_range);
  EXPECT_EQ(p.sample_aspect.num, 4);
  EXPECT_EQ(p.sample_aspect.den, 3);
}

TEST(EncoderPlan, FullRangeFootageStaysFullRange) {
  // The range is left unspecified, so only the yuvj420p format says that the samples are full
  // range.
  const media::EncoderPlan p = plan("libx264", from_input("yuvj420p", AVCOL_SPC_BT470BG, AVCOL_RANGE_UNSPECIFIED));
  EXPECT_TRUE(p.encoding.full_range);
  EXPECT_EQ(p.range, AVCOL_RANGE_JPEG);
  EXPECT_EQ(p.converter, PictureConverter::yuv420);
}

TEST(EncoderPlan, RgbForALosslessRgbEncoderNeedsNoConverter) {
  const media::EncoderPlan p = plan("ffv1", {});
  // BGR0 has no chroma planes and no YUV matrix, hence the RGB tag below.
  EXPECT_EQ(p.pixel_format, AV_PIX_FMT_BGR0);
  EXPECT_EQ(p.matrix, AVCOL_SPC_RGB);
  EXPECT_EQ(p.converter, PictureConverter::none);
}

TEST(EncoderPlan, AFormatOfNoKernelOfOursGoesThroughSwscale) {
  media::WriterOptions o = from_input("yuv422p10le", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
  // The output format is asked for here; the same name given to from_input only describes the
  // footage.
  o.pixel_format = "yuv422p10le";
  const media::EncoderPlan p = plan("libx264", o);
  EXPECT_EQ(p.pixel_format, AV_PIX_FMT_YUV422P10LE);
  EXPECT_EQ(p.converter, PictureConverter::swscale);
}

TEST(EncoderPlan, InterlacedFootageIsCodedInterlacedWhereTheEncoderCan) {
  const media::WriterOptions tff = from_input("yuv420p", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AV_FIELD_TT);
  const media::EncoderPlan x264 = plan("libx264", tff);
  EXPECT_TRUE(x264.interlaced);
  EXPECT_TRUE(x264.top_field_first);
  EXPECT_TRUE(x264.interlaced_coding);
  EXPECT_EQ(x264.field_order, AV_FIELD_TT);
  // Bottom field first this time: the plan still records the interlacing and its order, though
  // FFV1 gets no interlaced coding.
  const media::EncoderPlan ffv1 = plan("ffv1", from_input("yuv420p", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AV_FIELD_BB));
  EXPECT_TRUE(ffv1.interlaced);
  EXPECT_FALSE(ffv1.top_field_first);
  EXPECT_FALSE(ffv1.interlaced_coding);
}

TEST(EncoderPlan, AlphaNeedsAnEncoderThatKeepsIt) {
  media::WriterOptions alpha;
  alpha.alpha = true;
  const media::EncoderPlan p = plan("prores_ks", alpha);
  // The source is BGRA here, not BGR0, so that the fourth byte counts as alpha.
  EXPECT_EQ(p.source_format, AV_PIX_FMT_BGRA);
  EXPECT_EQ(p.pixel_format, AV_PIX_FMT_YUVA444P10LE);
  EXPECT_EQ(p.converter, PictureConverter::yuva444p10);
  // Only a MediaError passes: a build without libx264 throws a plain runtime_error from the helper
  // and fails the test.
  EXPECT_THROW(plan("libx264", alpha), media::MediaError);
}

TEST(EncoderPlan, AnOverlayIsWrittenInTheFootagesMatrixAndSaysSo) {
  media::WriterOptions bt709 = from_input("yuv420p", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
  bt709.alpha = true;
  const media::EncoderPlan p = plan("prores_ks", bt709);
  EXPECT_EQ(p.encoding.matrix, colour::YuvMatrix::kBt709);
  EXPECT_EQ(p.matrix, AVCOL_SPC_BT709);
  EXPECT_EQ(p.range, AVCOL_RANGE_MPEG);
  // With no matrix in the footage the plan falls back to BT.601, as for a clip without any input.
  media::WriterOptions untagged = from_input("yuv420p", AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED);
  untagged.alpha = true;
  EXPECT_EQ(plan("prores_ks", untagged).matrix, AVCOL_SPC_SMPTE170M);
}

TEST(EncoderPlan, SubsampledFormatsRefuseAnOddSize) {
  try {
    // Only the width is odd, so the refusal can't come from the height. The try block, unlike
    // EXPECT_THROW, lets the message be checked too.
    plan("libx264", {}, 65, 32);
    ADD_FAILURE() << "an odd width was taken";
  } catch (const media::MediaError& e) {
    EXPECT_NE(std::string(e.what()).find("even picture size"), std::string::npos) << e.what();
  }
  // Both sides are odd, yet FFV1 takes them: without an input its plan is BGR0, where no chroma
  // sample spans two pixels.
  EXPECT_NO_THROW(plan("ffv1", {}, 65, 33));
}

}  // namespace
