#include "media/rgb_converter.h"

#include "media/media_error.h"

namespace media {

void RgbConverter::convert(const AVFrame* picture, uint8_t* rgb32, int pitch) {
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
