/*
 * Chooses an encoder's pixel format in order of precedence: the caller's request, then the rule
 * for the codec's group, then RGB. Each candidate is checked against the list the encoder
 * publishes, and a choice that is not offered falls through to the next rule. An encoder may
 * publish no list, and the helpers and the main function each handle that case.
 */
#include "media/encoder_pixel_format.h"

#include <cstring>

#include "media/media_error.h"
#include "media/writer.h"

namespace media {

namespace {

bool offers(const AVCodec* codec, AVPixelFormat format) {
  if (!codec->pix_fmts) return true;  // the encoder does not say: let it decide at open
  for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
    if (*p == format) return true;
  return false;
}

int depth_of(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d ? d->comp[0].depth : 8;
}

bool is_rgb(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  // Unknown formats and those with fewer than three components, such as grey, count as RGB too.
  return !d || (d->flags & AV_PIX_FMT_FLAG_RGB) || d->nb_components < 3;
}

AVPixelFormat first_offered(const AVCodec* codec, std::initializer_list<AVPixelFormat> formats) {
  for (AVPixelFormat f : formats)
    if (offers(codec, f)) return f;
  return AV_PIX_FMT_NONE;
}

AVPixelFormat rgb_format(const AVCodec* codec) {
  // The fourth byte of an RGB32 pixel is padding, never alpha.
  if (!codec->pix_fmts) return AV_PIX_FMT_BGR0;
  const AVPixelFormat f = first_offered(codec, {AV_PIX_FMT_BGR0, AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB24, AV_PIX_FMT_RGB0,
                                                AV_PIX_FMT_0RGB, AV_PIX_FMT_GBRP});
  if (f != AV_PIX_FMT_NONE) return f;
  // Nothing preferred is offered, so FFmpeg picks the listed format that loses least from BGR0;
  // the 0 says there is no alpha to keep.
  return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGR0, 0, nullptr);
}

bool is_delivery(AVCodecID id) { return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC || id == AV_CODEC_ID_VP9; }

bool keeps_family(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_FFV1:
    case AV_CODEC_ID_PRORES:
    case AV_CODEC_ID_PNG:
    case AV_CODEC_ID_FFVHUFF:
    case AV_CODEC_ID_HUFFYUV:
    case AV_CODEC_ID_UTVIDEO:
    case AV_CODEC_ID_MAGICYUV:
    case AV_CODEC_ID_RAWVIDEO: return true;
    default: return false;
  }
}

}  // namespace

bool is_pixel_format_name(const std::string& name) { return av_get_pix_fmt(name.c_str()) != AV_PIX_FMT_NONE; }

AVPixelFormat encoder_pixel_format(const AVCodec* codec, AVPixelFormat input, const std::string& requested) {
  if (!requested.empty()) {
    const AVPixelFormat f = av_get_pix_fmt(requested.c_str());
    if (f == AV_PIX_FMT_NONE)
      throw MediaError("there is no pixel format named '" + requested + "'; ffmpeg -pix_fmts lists them");
    if (!offers(codec, f)) {
      std::string list;
      // The list cannot be null here, since offers() accepts everything when there is none.
      for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
        list += std::string(list.empty() ? "" : ", ") + av_get_pix_fmt_name(*p);
      throw MediaError(std::string("the ") + codec->name + " encoder does not take " + requested + "; it takes " + list);
    }
    return f;
  }
  if (input == AV_PIX_FMT_NONE) input = AV_PIX_FMT_BGR0;
  if (is_delivery(codec->id)) {
    // A 12-bit 4:2:0 input to HEVC also gets 10 bits here. If the encoder lacks that format, the
    // 8-bit one below is tried.
    if (codec->id != AV_CODEC_ID_H264 && depth_of(input) > 8 && !is_rgb(input)) {
      const AVPixelFormat deep = first_offered(codec, {AV_PIX_FMT_YUV420P10LE});
      if (deep != AV_PIX_FMT_NONE) return deep;
    }
    if (offers(codec, AV_PIX_FMT_YUV420P)) return AV_PIX_FMT_YUV420P;
  }
  if (keeps_family(codec->id)) {
    if (is_rgb(input)) return rgb_format(codec);
    // offers() is also true when there is no list, so the second test keeps an unconfirmed input
    // format from being returned; such an encoder ends up with BGR0.
    if (offers(codec, input) && codec->pix_fmts) return input;
    if (codec->pix_fmts) {
      // The encoder's nearest format to the input's.
      const AVPixelFormat best = avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, input, 0, nullptr);
      if (best != AV_PIX_FMT_NONE) return best;
    }
  }
  return rgb_format(codec);
}

}  // namespace media
