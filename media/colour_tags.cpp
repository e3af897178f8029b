/*
 * Translates between FFmpeg's colour descriptions and the types of the colour namespace.
 * yuv_encoding reads a picture's tags, and set_sws_colours hands two such encodings to a converter
 * by way of sws_colorspace. planar_yuv_layout stands apart: it accepts or refuses a pixel format
 * by its descriptor alone.
 */
#include "media/colour_tags.h"

#include <cstring>

namespace media {

colour::YuvEncoding yuv_encoding(AVColorSpace space, AVColorRange range, AVPixelFormat format) {
  colour::YuvEncoding e;
  switch (space) {
    case AVCOL_SPC_BT709: e.matrix = colour::YuvMatrix::kBt709; break;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: e.matrix = colour::YuvMatrix::kBt2020; break;
    case AVCOL_SPC_SMPTE240M: e.matrix = colour::YuvMatrix::kSmpte240; break;
    case AVCOL_SPC_FCC: e.matrix = colour::YuvMatrix::kFcc; break;
    default: e.matrix = colour::YuvMatrix::kBt601; break;  // BT.470BG, SMPTE 170M, unspecified and the rest
  }
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  // An unknown format has no descriptor; the range tag then decides alone.
  const bool jpeg_format = desc && std::strncmp(desc->name, "yuvj", 4) == 0;
  e.full_range = range == AVCOL_RANGE_JPEG || jpeg_format;
  return e;
}

int sws_colorspace(colour::YuvMatrix matrix) {
  switch (matrix) {
    case colour::YuvMatrix::kBt709: return SWS_CS_ITU709;
    case colour::YuvMatrix::kBt2020: return SWS_CS_BT2020;
    case colour::YuvMatrix::kSmpte240: return SWS_CS_SMPTE240M;
    case colour::YuvMatrix::kFcc: return SWS_CS_FCC;
    case colour::YuvMatrix::kBt601: break;
  }
  return SWS_CS_ITU601;
}

void set_sws_colours(SwsContext* context, colour::YuvEncoding source, colour::YuvEncoding destination) {
  // Brightness 0 with contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point, adds
  // no adjustment of its own.
  sws_setColorspaceDetails(context, sws_getCoefficients(sws_colorspace(source.matrix)), source.full_range ? 1 : 0,
                           sws_getCoefficients(sws_colorspace(destination.matrix)), destination.full_range ? 1 : 0, 0,
                           1 << 16, 1 << 16);
}

bool planar_yuv_layout(AVPixelFormat format, colour::PlanarYuv* layout) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  if (!d || d->nb_components < 3) return false;
  if (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_FLOAT |
                  AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BAYER))
    return false;
  // 4:2:0 has both shifts at 1 and passes; 4:1:1 has log2_chroma_w 2 and is refused.
  if (!(d->flags & AV_PIX_FMT_FLAG_PLANAR) || d->log2_chroma_w > 1 || d->log2_chroma_h > 1) return false;
  const int depth = d->comp[0].depth;
  if (depth < 8 || depth > 16) return false;
  // Only the first three components are checked, so an alpha plane does not matter. NV12 fails
  // because its V sits in plane 1 with U, and P010 because its samples are shifted up within their
  // words.
  for (int i = 0; i < 3; ++i) {
    const AVComponentDescriptor& c = d->comp[i];
    // One component a plane, in the low bits of whole bytes or words.
    if (c.plane != i || c.offset != 0 || c.shift != 0 || c.depth != depth || c.step != (depth > 8 ? 2 : 1))
      return false;
  }
  *layout = colour::PlanarYuv{{nullptr, nullptr, nullptr}, {0, 0, 0}, depth, d->log2_chroma_w, d->log2_chroma_h};
  return true;
}

}  // namespace media
