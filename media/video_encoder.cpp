#include "media/video_encoder.h"

#include <cstring>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "colour/rgb_to_yuv420.h"
#include "colour/rgba_to_yuva444.h"
#include "media/alpha_formats.h"
#include "media/colour_tags.h"
#include "media/container_table.h"
#include "media/encoder_pixel_format.h"
#include "media/media_error.h"

namespace media {

namespace {

bool named(const AVCodec* codec, const char* name) { return std::strcmp(codec->name, name) == 0; }

void set_private_option(AVCodecContext* context, const char* name, const std::string& value, const char* what) {
  if (!av_opt_find(context->priv_data, name, nullptr, 0, 0))
    throw MediaError(std::string("the ") + context->codec->name + " encoder has no " + what +
                     " setting; leave it out or pick libx264");
  if (av_opt_set(context->priv_data, name, value.c_str(), 0) < 0)
    throw MediaError(std::string("the ") + context->codec->name + " encoder does not take " + what + " '" + value +
                     "'");
}

// Quality on each encoder's own scale, and the speed settings that go with it.
void set_quality(AVCodecContext* c, const WriterOptions& options) {
  const AVCodec* codec = c->codec;
  const bool x264 = named(codec, "libx264"), x265 = named(codec, "libx265"), vp9 = named(codec, "libvpx-vp9");
  if (options.crf) {
    const int most = vp9 ? 63 : 51;
    if ((x264 || x265 || vp9) && *options.crf > most)
      throw MediaError(std::string("the ") + codec->name + " encoder's --crf runs from 0 to " + std::to_string(most) +
                       ", not " + std::to_string(*options.crf));
  }
  if (x264 || x265) {
    set_private_option(c, "crf", std::to_string(options.crf.value_or(x264 ? 18 : 22)), "crf");
    set_private_option(c, "preset", options.preset.value_or("medium"), "preset");
  } else if (vp9) {
    // Constant quality needs the bit rate at 0.
    c->bit_rate = 0;
    set_private_option(c, "crf", std::to_string(options.crf.value_or(31)), "crf");
    set_private_option(c, "row-mt", "1", "row-mt");
    if (options.preset) set_private_option(c, "preset", *options.preset, "preset");
  } else {
    if (options.crf) set_private_option(c, "crf", std::to_string(*options.crf), "crf");
    if (options.preset) set_private_option(c, "preset", *options.preset, "preset");
  }
  // x265 writes to stderr itself rather than through FFmpeg's log.
  if (x265) set_private_option(c, "x265-params", options.quiet ? "log-level=none" : "log-level=error", "x265-params");
}

// A new picture of the encoder's format and size.
Frame encoder_picture(const AVCodecContext* c) {
  Frame f = make_frame();
  f->format = c->pix_fmt;
  f->width = c->width;
  f->height = c->height;
  if (av_frame_get_buffer(f.get(), 0) < 0) throw MediaError("out of memory for a picture");
  return f;
}

}  // namespace

const AVCodec* find_video_encoder(const std::string& name, const AVOutputFormat* container) {
  if (!name.empty()) return avcodec_find_encoder_by_name(name.c_str());
  if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
      x264 && container_takes(container, AV_CODEC_ID_H264))
    return x264;
  return avcodec_find_encoder(container->video_codec);
}

VideoEncoder::VideoEncoder(const AVCodec* codec, const VideoInfo& vi, bool global_header, const WriterOptions& options,
                           bool immediate)
    : plan_(plan_encoder(codec, vi, options)) {
  context_.reset(avcodec_alloc_context3(codec));
  if (!context_) throw MediaError("out of memory for an encoder");
  AVCodecContext* c = context_.get();
  c->width = vi.width;
  c->height = vi.height;
  c->time_base = AVRational{vi.fps_denominator, vi.fps_numerator};
  // Frames at their own times: the input's own clock.
  if (options.input && options.input->variable_rate())
    c->time_base = AVRational{static_cast<int>(options.input->timeline->tick_num()),
                              static_cast<int>(options.input->timeline->tick_den())};
  c->framerate = AVRational{vi.fps_numerator, vi.fps_denominator};
  c->thread_count = immediate ? 1 : 0;  // 0: one per core, as ffmpeg does
  if (global_header) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  c->pix_fmt = plan_.pixel_format;
  c->color_primaries = plan_.primaries;
  c->color_trc = plan_.transfer;
  c->colorspace = plan_.matrix;
  c->color_range = plan_.range;
  c->chroma_sample_location = plan_.siting;
  c->sample_aspect_ratio = plan_.sample_aspect;
  c->field_order = plan_.field_order;
  if (plan_.interlaced_coding) c->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;

  set_quality(c, options);
  if (options.alpha) set_alpha_encoder_options(c);
  int rc = avcodec_open2(c, codec, nullptr);
  if (rc < 0)
    throw MediaError(std::string("the ") + codec->name + " encoder fails to open for " + std::to_string(vi.width) +
                     "x" + std::to_string(vi.height) + " " + av_get_pix_fmt_name(c->pix_fmt) + " at " +
                     std::to_string(vi.fps_numerator) + "/" + std::to_string(vi.fps_denominator) +
                     " fps: " + av_error_text(rc));
  picture_ = encoder_picture(c);
  packet_ = make_packet();
  if (plan_.converter == PictureConverter::yuv420 || plan_.converter == PictureConverter::yuva444p10)
    to_yuv_ = colour::rgb_to_yuv_weights(plan_.encoding);
  if (plan_.converter == PictureConverter::swscale) {
    scaler_.reset(sws_getContext(vi.width, vi.height, plan_.source_format, vi.width, vi.height, c->pix_fmt,
                                 SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!scaler_) throw MediaError(std::string("cannot convert RGB pictures to ") + av_get_pix_fmt_name(c->pix_fmt));
    set_sws_colours(scaler_.get(), colour::YuvEncoding{plan_.encoding.matrix, true}, plan_.encoding);
  }
}

namespace {

// A frame of the decoded picture's buffers alone: the decoder's frame type
// and side data are no business of the encoder (libx264 would copy the
// source's frame types).
Frame buffers_of(const AVFrame* decoded) {
  Frame f = make_frame();
  f->format = decoded->format;
  f->width = decoded->width;
  f->height = decoded->height;
  for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
    f->data[i] = decoded->data[i];
    f->linesize[i] = decoded->linesize[i];
    if (decoded->buf[i] && !(f->buf[i] = av_buffer_ref(decoded->buf[i])))
      throw MediaError("out of memory for a picture");
  }
  f->extended_data = f->data;
  return f;
}

// prepare() keeps this many pictures for reuse; a deeper queue takes new ones.
constexpr size_t kSparePictures = 8;

}  // namespace

Frame VideoEncoder::spare_picture() {
  // A picture the queue and the encoder have let go holds our reference alone.
  for (const Frame& spare : spares_)
    if (av_frame_is_writable(spare.get())) {
      Frame f = make_frame();
      if (av_frame_ref(f.get(), spare.get()) < 0) throw MediaError("out of memory for a picture");
      return f;
    }
  Frame f = encoder_picture(context_.get());
  if (spares_.size() < kSparePictures) {
    Frame kept = make_frame();
    if (av_frame_ref(kept.get(), f.get()) < 0) throw MediaError("out of memory for a picture");
    spares_.push_back(std::move(kept));
  }
  return f;
}

PassThrough VideoEncoder::prepare(const PVideoFrame& frame, const FrameOrigin& origin) {
  const AVCodecContext* c = context_.get();
  // A picture with alpha was never decoded from the input.
  if (!origin || plan_.source_format != AV_PIX_FMT_BGR0 ||
      !can_pass_through(origin.decoded.get(), c->pix_fmt, c->width, c->height, plan_.encoding.full_range))
    return {};
  const VideoFrame& given = *origin.given;
  if (given.GetRowSize() != frame->GetRowSize() || given.GetHeight() != frame->GetHeight()) return {};
  PassThrough pass;
  if (frame->GetReadPtr() == given.GetReadPtr()) {
    // The module handed back the picture it was given: encode the decoded
    // one as it is, without a copy.
    pass.picture = buffers_of(origin.decoded.get());
    return pass;
  }
  pass.picture = spare_picture();
  AVFrame* p = pass.picture.get();
  const PassThroughInput in{frame->GetReadPtr(), frame->GetPitch(), given.GetReadPtr(), given.GetPitch(),
                            origin.decoded.get(), origin.differs_within};
  if (plan_.converter == PictureConverter::yuv420) {
    // The kernel works on 2x2 blocks alone, so a run converts as a picture
    // of its own columns; x0 is even.
    const uint8_t* rgb = frame->GetReadPtr();
    const int pitch = frame->GetPitch();
    assemble_pass_through(in, p, blocks_, [&](const colour::BlockRun& run) {
      const int x0 = run.x0;
      const colour::Yuv420Planes planes{p->data[0] + x0, p->data[1] + x0 / 2, p->data[2] + x0 / 2,
                                p->linesize[0],  p->linesize[1],      p->linesize[2]};
      colour::rgb32_to_yuv420(rgb + 4 * static_cast<ptrdiff_t>(x0), pitch, run.x1 - x0, p->height, planes, to_yuv_, run.y0,
                      run.y1);
    });
  } else {
    // swscale's filters reach across blocks: the encode thread converts the
    // whole picture and takes the changed runs from it, so a run holds
    // exactly what a whole conversion would.
    assemble_pass_through(in, p, blocks_, nullptr);
    if (blocks_.changed) {
      pass.pending = frame;
      pass.pending_runs = colour::block_runs(blocks_, c->width, c->height);
    }
  }
  pass.changed = blocks_.changed;
  return pass;
}

PassThrough VideoEncoder::convert_ahead(const PVideoFrame& frame) {
  if (plan_.converter == PictureConverter::swscale) return {};
  PassThrough pass;
  pass.picture = spare_picture();
  convert(*frame, pass.picture.get());
  return pass;
}

void VideoEncoder::send(const VideoFrame& frame, int64_t pts, const PacketSink& sink) {
  AVFrame* p = picture_.get();
  // The encoder may still hold the previous picture.
  if (av_frame_make_writable(p) < 0) throw MediaError("out of memory for a picture");
  convert(frame, p);
  encode_picture(p, pts, sink);
}

void VideoEncoder::send(PassThrough& pass, int64_t pts, const PacketSink& sink) {
  AVFrame* p = pass.picture.get();
  if (pass.pending) {
    if (!converted_) converted_ = encoder_picture(context_.get());
    AVFrame* whole = converted_.get();
    convert(*pass.pending, whole);
    for (const colour::BlockRun& run : pass.pending_runs) copy_run(whole, p, run);
  }
  encode_picture(p, pts, sink);
}

void VideoEncoder::encode_picture(AVFrame* p, int64_t pts, const PacketSink& sink) {
  p->pts = pts;
  p->interlaced_frame = plan_.interlaced;
  p->top_field_first = plan_.top_field_first;
  p->color_primaries = context_->color_primaries;
  p->color_trc = context_->color_trc;
  p->colorspace = context_->colorspace;
  p->color_range = context_->color_range;
  p->chroma_location = context_->chroma_sample_location;
  p->sample_aspect_ratio = context_->sample_aspect_ratio;
  encode(context_.get(), p, packet_.get(), sink);
}

void VideoEncoder::convert(const VideoFrame& frame, AVFrame* p) {
  const int height = p->height;
  const int pitch = frame.GetPitch();
  const uint8_t* bottom_up_top = frame.GetReadPtr() + static_cast<ptrdiff_t>(height - 1) * pitch;
  if (plan_.converter == PictureConverter::yuv420) {
    const colour::Yuv420Planes planes{p->data[0], p->data[1], p->data[2], p->linesize[0], p->linesize[1], p->linesize[2]};
    ParallelBands::shared().run(height, [&](int first, int last) {
      colour::rgb32_to_yuv420(frame.GetReadPtr(), pitch, p->width, height, planes, to_yuv_, first, last);
    });
  } else if (plan_.converter == PictureConverter::yuva444p10) {
    const colour::Yuva444Planes planes{p->data[0],     p->data[1],     p->data[2],     p->data[3],
                                       p->linesize[0], p->linesize[1], p->linesize[2], p->linesize[3]};
    ParallelBands::shared().run(height, [&](int first, int last) {
      colour::rgba_to_yuva444p10(frame.GetReadPtr(), pitch, p->width, height, planes, to_yuv_, first, last);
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
}

void VideoEncoder::flush(const PacketSink& sink) { encode(context_.get(), nullptr, packet_.get(), sink); }

}  // namespace media
