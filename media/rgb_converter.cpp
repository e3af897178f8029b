#include "media/rgb_converter.h"

#include "colour/planar_yuv_to_rgb32.h"
#include "colour/yuv420_to_rgb32.h"
#include "media/colour_tags.h"
#include "media/media_error.h"

namespace media {

void RgbConverter::convert(const AVFrame* picture, uint8_t* rgb32, int pitch) {
  const auto format = static_cast<AVPixelFormat>(picture->format);
  // A decoder passes on what a damaged file says, inside the enumerations or not.
  const auto space = static_cast<AVColorSpace>(known_or(picture->colorspace, AVCOL_SPC_NB, AVCOL_SPC_UNSPECIFIED));
  const auto range = static_cast<AVColorRange>(known_or(picture->color_range, AVCOL_RANGE_NB, AVCOL_RANGE_UNSPECIFIED));
  const colour::YuvEncoding encoding = yuv_encoding(space, range, format);
  colour::PlanarYuv layout{};
  if (picture->width != width_ || picture->height != height_ || !planar_yuv_layout(format, &layout)) {
    convert_with_swscale(picture, encoding, rgb32, pitch);
    return;
  }
  const colour::YuvToRgbWeights weights = colour::yuv_to_rgb_weights(encoding, layout.depth);
  if (layout.depth == 8 && layout.chroma_shift_x == 1 && layout.chroma_shift_y == 1) {
    // The common case, on the kernel whose round trip through RGB is exact.
    ParallelBands::shared().run(height_, [&](int first, int last) {
      colour::yuv420_to_rgb32(picture->data[0], picture->linesize[0], picture->data[1], picture->linesize[1], picture->data[2],
                      picture->linesize[2], width_, height_, rgb32, pitch, weights, first, last);
    });
    return;
  }
  for (int i = 0; i < 3; ++i) {
    layout.plane[i] = picture->data[i];
    layout.pitch[i] = picture->linesize[i];
  }
  ParallelBands::shared().run(height_, [&](int first, int last) {
    colour::planar_yuv_to_rgb32(layout, width_, height_, rgb32, pitch, weights, first, last);
  });
}

void RgbConverter::convert_with_swscale(const AVFrame* picture, colour::YuvEncoding encoding, uint8_t* rgb32, int pitch) {
  const auto format = static_cast<AVPixelFormat>(picture->format);
  // Accurate rounding and full chroma: deep samples keep their precision up
  // to the final rounding.
  SwsContext* context = sws_getCachedContext(scaler_.release(), picture->width, picture->height, format, width_,
                                             height_, AV_PIX_FMT_BGR0,
                                             SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                                             nullptr);
  scaler_.reset(context);
  if (!context)
    throw MediaError(std::string("cannot convert pictures of pixel format ") +
                     (av_get_pix_fmt_name(format) ? av_get_pix_fmt_name(format) : "unknown") + " to RGB");
  set_sws_colours(context, encoding, colour::YuvEncoding{encoding.matrix, true});
  // The host wants the bottom line first: write upward from the last row.
  uint8_t* dst[4] = {rgb32 + static_cast<ptrdiff_t>(height_ - 1) * pitch, nullptr, nullptr, nullptr};
  int dst_stride[4] = {-pitch, 0, 0, 0};
  sws_scale(context, picture->data, picture->linesize, 0, picture->height, dst, dst_stride);
}

}  // namespace media
