#include "media/video_encoder.h"

#include <cstring>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "media/media_error.h"
#include "media/rgb_to_yuv420.h"

namespace media {

namespace {

bool is_libx264(const AVCodec* codec) { return std::strcmp(codec->name, "libx264") == 0; }

bool offers(const AVCodec* codec, AVPixelFormat format) {
  if (!codec->pix_fmts) return false;
  for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
    if (*p == format) return true;
  return false;
}

// RGB wherever the codec takes it, so lossless codecs stay bit-exact; the
// fourth byte is padding, never alpha.
AVPixelFormat choose_pixel_format(const AVCodec* codec) {
  if (is_libx264(codec)) return AV_PIX_FMT_YUV420P;
  if (!codec->pix_fmts) return AV_PIX_FMT_BGR0;
  for (AVPixelFormat f : {AV_PIX_FMT_BGR0, AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB24, AV_PIX_FMT_RGB0, AV_PIX_FMT_0RGB})
    if (offers(codec, f)) return f;
  return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGR0, 0, nullptr);
}

void set_private_option(AVCodecContext* context, const char* name, const std::string& value, const char* what) {
  if (!av_opt_find(context->priv_data, name, nullptr, 0, 0))
    throw MediaError(std::string("the ") + context->codec->name + " encoder has no " + what +
                     " setting; leave it out or pick libx264");
  if (av_opt_set(context->priv_data, name, value.c_str(), 0) < 0)
    throw MediaError(std::string("the ") + context->codec->name + " encoder does not take " + what + " '" + value +
                     "'");
}

}  // namespace

const AVCodec* find_video_encoder(const std::string& name, const AVOutputFormat* container) {
  if (!name.empty()) return avcodec_find_encoder_by_name(name.c_str());
  if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
      x264 && avformat_query_codec(container, AV_CODEC_ID_H264, FF_COMPLIANCE_NORMAL) == 1)
    return x264;
  return avcodec_find_encoder(container->video_codec);
}

VideoEncoder::VideoEncoder(const AVCodec* codec, const VideoInfo& vi, bool global_header, const WriterOptions& options,
                           bool immediate) {
  context_.reset(avcodec_alloc_context3(codec));
  if (!context_) throw MediaError("out of memory for an encoder");
  AVCodecContext* c = context_.get();
  c->width = vi.width;
  c->height = vi.height;
  c->time_base = AVRational{vi.fps_denominator, vi.fps_numerator};
  c->framerate = AVRational{vi.fps_numerator, vi.fps_denominator};
  c->pix_fmt = choose_pixel_format(codec);
  c->sample_aspect_ratio = AVRational{1, 1};
  c->thread_count = immediate ? 1 : 0;  // 0: one per core, as ffmpeg does
  if (global_header) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(c->pix_fmt);
  if (desc && (desc->log2_chroma_w || desc->log2_chroma_h) &&
      ((vi.width & ((1 << desc->log2_chroma_w) - 1)) || (vi.height & ((1 << desc->log2_chroma_h) - 1))))
    throw MediaError(std::string(codec->name) + " with " + desc->name +
                     " needs an even picture size, and this one is " + std::to_string(vi.width) + "x" +
                     std::to_string(vi.height) + "; use --video-codec ffv1 for a lossless file of any size");

  if (is_libx264(codec)) {
    set_private_option(c, "crf", std::to_string(options.crf.value_or(18)), "crf");
    set_private_option(c, "preset", options.preset.value_or("medium"), "preset");
  } else {
    if (options.crf) set_private_option(c, "crf", std::to_string(*options.crf), "crf");
    if (options.preset) set_private_option(c, "preset", *options.preset, "preset");
  }
  int rc = avcodec_open2(c, codec, nullptr);
  if (rc < 0)
    throw MediaError(std::string("the ") + codec->name + " encoder fails to open for " + std::to_string(vi.width) +
                     "x" + std::to_string(vi.height) + " at " + std::to_string(vi.fps_numerator) + "/" +
                     std::to_string(vi.fps_denominator) + " fps: " + av_error_text(rc));
  picture_ = make_frame();
  picture_->format = c->pix_fmt;
  picture_->width = c->width;
  picture_->height = c->height;
  if (av_frame_get_buffer(picture_.get(), 0) < 0) throw MediaError("out of memory for a picture");
  packet_ = make_packet();
  if (c->pix_fmt != AV_PIX_FMT_BGR0 && c->pix_fmt != AV_PIX_FMT_YUV420P) {
    scaler_.reset(sws_getContext(vi.width, vi.height, AV_PIX_FMT_BGR0, vi.width, vi.height, c->pix_fmt, SWS_BICUBIC,
                                 nullptr, nullptr, nullptr));
    if (!scaler_) throw MediaError(std::string("cannot convert RGB pictures to ") + av_get_pix_fmt_name(c->pix_fmt));
  }
}

void VideoEncoder::send(const VideoFrame& frame, int64_t pts, const PacketSink& sink) {
  AVFrame* p = picture_.get();
  // The encoder may still hold the previous picture.
  if (av_frame_make_writable(p) < 0) throw MediaError("out of memory for a picture");
  const int height = p->height;
  const int pitch = frame.GetPitch();
  const uint8_t* bottom_up_top = frame.GetReadPtr() + static_cast<ptrdiff_t>(height - 1) * pitch;
  if (p->format == AV_PIX_FMT_YUV420P) {
    const Yuv420Planes planes{p->data[0], p->data[1], p->data[2], p->linesize[0], p->linesize[1], p->linesize[2]};
    bands_.run(height, [&](int first, int last) {
      rgb32_to_yuv420(frame.GetReadPtr(), pitch, p->width, height, planes, to_yuv_, first, last);
    });
  } else if (!scaler_) {
    const size_t row = static_cast<size_t>(p->width) * 4;
    for (int y = 0; y < height; ++y)
      std::memcpy(p->data[0] + static_cast<ptrdiff_t>(y) * p->linesize[0],
                  bottom_up_top - static_cast<ptrdiff_t>(y) * pitch, row);
  } else {
    // Read the rows upward: the last row in memory is the top picture line.
    const uint8_t* src[4] = {bottom_up_top, nullptr, nullptr, nullptr};
    const int src_stride[4] = {-pitch, 0, 0, 0};
    sws_scale(scaler_.get(), src, src_stride, 0, height, p->data, p->linesize);
  }
  p->pts = pts;
  encode(context_.get(), p, packet_.get(), sink);
}

void VideoEncoder::flush(const PacketSink& sink) { encode(context_.get(), nullptr, packet_.get(), sink); }

}  // namespace media
