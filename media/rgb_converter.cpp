#include "media/rgb_converter.h"

#include "media/media_error.h"
#include "media/yuv420_to_rgb32.h"

namespace media {

void RgbConverter::convert(const AVFrame* picture, uint8_t* rgb32, int pitch) {
  // The common case on a kernel of our own whose round trip through RGB is exact.
  if (picture->format == AV_PIX_FMT_YUV420P && picture->color_range != AVCOL_RANGE_JPEG && picture->width == width_ &&
      picture->height == height_) {
    bands_.run(height_, [&](int first, int last) {
      yuv420_to_rgb32(picture->data[0], picture->linesize[0], picture->data[1], picture->linesize[1], picture->data[2],
                      picture->linesize[2], width_, height_, rgb32, pitch, first, last);
    });
    return;
  }
  SwsContext* context = sws_getCachedContext(scaler_.release(), picture->width, picture->height,
                                             static_cast<AVPixelFormat>(picture->format), width_, height_,
                                             AV_PIX_FMT_BGR0, SWS_BICUBIC, nullptr, nullptr, nullptr);
  scaler_.reset(context);
  if (!context)
    throw MediaError(std::string("cannot convert pictures of pixel format ") +
                     (av_get_pix_fmt_name(static_cast<AVPixelFormat>(picture->format))
                          ? av_get_pix_fmt_name(static_cast<AVPixelFormat>(picture->format))
                          : "unknown") +
                     " to RGB");
  // The host wants the bottom line first: write upward from the last row.
  uint8_t* dst[4] = {rgb32 + static_cast<ptrdiff_t>(height_ - 1) * pitch, nullptr, nullptr, nullptr};
  int dst_stride[4] = {-pitch, 0, 0, 0};
  sws_scale(context, picture->data, picture->linesize, 0, picture->height, dst, dst_stride);
}

}  // namespace media
