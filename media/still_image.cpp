#include "media/still_image.h"

#include <algorithm>

#include "media/ffmpeg_helpers.h"
#include "media/media_error.h"

namespace media {

std::vector<uint8_t> jpeg_thumbnail(const VideoFrame& frame, const VideoInfo& vi, int width) {
  if (vi.width <= 0 || vi.height <= 0 || width <= 0) throw MediaError("a thumbnail needs a picture and a width");
  width = std::min(width, vi.width) & ~1;
  width = std::max(width, 2);
  int height = static_cast<int>(int64_t{vi.height} * width / vi.width) & ~1;
  height = std::max(height, 2);

  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (!codec) throw MediaError("FFmpeg has no JPEG encoder");
  CodecContext context(avcodec_alloc_context3(codec));
  if (!context) throw MediaError("out of memory for the JPEG encoder");
  context->width = width;
  context->height = height;
  context->pix_fmt = AV_PIX_FMT_YUVJ420P;
  context->time_base = AVRational{1, 25};
  context->flags |= AV_CODEC_FLAG_QSCALE;
  context->global_quality = FF_QP2LAMBDA * 4;
  if (const int err = avcodec_open2(context.get(), codec, nullptr); err < 0)
    throw MediaError("cannot open the JPEG encoder: " + av_error_text(err));

  Frame picture = make_frame();
  picture->format = AV_PIX_FMT_YUVJ420P;
  picture->width = width;
  picture->height = height;
  if (av_frame_get_buffer(picture.get(), 0) < 0) throw MediaError("out of memory for a thumbnail");
  Scaler scaler(sws_getContext(vi.width, vi.height, AV_PIX_FMT_BGR0, width, height, AV_PIX_FMT_YUVJ420P, SWS_AREA,
                               nullptr, nullptr, nullptr));
  if (!scaler) throw MediaError("cannot scale a frame to a thumbnail");
  // The top line is the last in memory: start there and step back.
  const int pitch = frame.GetPitch();
  const uint8_t* top = frame.GetReadPtr() + static_cast<ptrdiff_t>(vi.height - 1) * pitch;
  const uint8_t* source[4] = {top, nullptr, nullptr, nullptr};
  const int strides[4] = {-pitch, 0, 0, 0};
  sws_scale(scaler.get(), source, strides, 0, vi.height, picture->data, picture->linesize);

  std::vector<uint8_t> bytes;
  Packet packet = make_packet();
  const PacketSink keep = [&bytes](AVPacket* p) { bytes.insert(bytes.end(), p->data, p->data + p->size); };
  encode(context.get(), picture.get(), packet.get(), keep);
  encode(context.get(), nullptr, packet.get(), keep);
  return bytes;
}

}  // namespace media
