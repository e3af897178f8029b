#include "media/encoder_plan.h"

#include <cstring>
#include <string>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "media/alpha_formats.h"
#include "media/colour_tags.h"
#include "media/encoder_pixel_format.h"
#include "media/media_error.h"

namespace media {

namespace {

bool is_rgb_format(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return !d || (d->flags & AV_PIX_FMT_FLAG_RGB) || d->nb_components < 3;
}

PictureConverter converter_for(AVPixelFormat output, AVPixelFormat source) {
  if (output == AV_PIX_FMT_YUV420P || output == AV_PIX_FMT_YUVJ420P) return PictureConverter::yuv420;
  if (output == AV_PIX_FMT_YUVA444P10LE && source == AV_PIX_FMT_BGRA) return PictureConverter::yuva444p10;
  return output == source ? PictureConverter::none : PictureConverter::swscale;
}

}  // namespace

EncoderPlan plan_encoder(const AVCodec* codec, const VideoInfo& vi, const WriterOptions& options) {
  EncoderPlan plan;
  // An RGB clip of our own (synthetic, pictures) has no properties: it is
  // 8-bit RGB, and YUV made of it is BT.601 limited range, FFmpeg's default,
  // tagged as such. An overlay with alpha, drawn in RGB, goes into YUV with
  // the footage's own matrix and range, so that it blends over the footage's
  // samples as they are, and is tagged with them.
  const VideoProperties source = options.input ? options.input->video : VideoProperties{};
  const AVPixelFormat input =
      source.pixel_format.empty() ? AV_PIX_FMT_NONE : av_get_pix_fmt(source.pixel_format.c_str());
  const bool input_rgb = input == AV_PIX_FMT_NONE || is_rgb_format(input);
  plan.pixel_format = options.alpha ? alpha_pixel_format(codec) : encoder_pixel_format(codec, input, options.pixel_format);
  if (plan.pixel_format == AV_PIX_FMT_NONE)
    throw MediaError(std::string("the ") + codec->name + " encoder keeps no alpha; write " + alpha_formats_text());
  plan.source_format = options.alpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR0;

  plan.primaries = static_cast<AVColorPrimaries>(source.primaries);
  plan.transfer = static_cast<AVColorTransferCharacteristic>(source.transfer);
  if (is_rgb_format(plan.pixel_format)) {
    plan.matrix = AVCOL_SPC_RGB;
  } else if (input_rgb) {
    plan.matrix = AVCOL_SPC_SMPTE170M;
    plan.range = AVCOL_RANGE_MPEG;
    plan.encoding = colour::YuvEncoding{};
  } else if (options.alpha) {
    plan.encoding = yuv_encoding(static_cast<AVColorSpace>(source.matrix), static_cast<AVColorRange>(source.range), input);
    // What it is written in, even where the footage leaves it unsaid.
    plan.matrix = source.matrix == AVCOL_SPC_UNSPECIFIED ? AVCOL_SPC_SMPTE170M : static_cast<AVColorSpace>(source.matrix);
    plan.range = plan.encoding.full_range ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  } else {
    // The input's own matrix and range: an untouched picture goes back as it came.
    plan.encoding = yuv_encoding(static_cast<AVColorSpace>(source.matrix), static_cast<AVColorRange>(source.range), input);
    plan.matrix = static_cast<AVColorSpace>(source.matrix);
    plan.range = plan.encoding.full_range ? AVCOL_RANGE_JPEG : static_cast<AVColorRange>(source.range);
    plan.siting = static_cast<AVChromaLocation>(source.siting);
  }
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(plan.pixel_format);
  if (desc && std::strncmp(desc->name, "yuvj", 4) == 0) plan.encoding.full_range = true;

  plan.sample_aspect = source.sar_num > 0 ? AVRational{source.sar_num, source.sar_den} : AVRational{1, 1};
  plan.field_order = static_cast<AVFieldOrder>(source.field_order);
  plan.interlaced = source.field_order > AV_FIELD_PROGRESSIVE;
  plan.top_field_first = source.field_order == AV_FIELD_TT || source.field_order == AV_FIELD_BT;
  plan.interlaced_coding = plan.interlaced && std::strcmp(codec->name, "libx264") == 0;

  if (desc && (desc->log2_chroma_w || desc->log2_chroma_h) &&
      ((vi.width & ((1 << desc->log2_chroma_w) - 1)) || (vi.height & ((1 << desc->log2_chroma_h) - 1))))
    throw MediaError(std::string(codec->name) + " with " + desc->name + " needs an even picture size, and this one is " +
                     std::to_string(vi.width) + "x" + std::to_string(vi.height) +
                     (options.alpha ? "; write .mov or .mkv, which take any size"
                                    : "; use --video-codec ffv1 for a lossless file of any size"));

  plan.converter = converter_for(plan.pixel_format, plan.source_format);
  return plan;
}

}  // namespace media
