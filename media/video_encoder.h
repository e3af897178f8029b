// One video encoder fed with host RGB32 frames: picks the pixel format,
// converts (flipping the bottom-up rows) with the input's matrix and range,
// tags the stream with the input's colour properties, field order and pixel
// shape, encodes and hands packets on.
#pragma once

#include <functional>
#include <string>

#include "filter/host_interface.h"
#include "media/ffmpeg_helpers.h"
#include "media/frame_origin.h"
#include "media/parallel_bands.h"
#include "media/pass_through.h"
#include "media/writer.h"
#include "media/yuv_coefficients.h"

namespace media {

// libx264 unless the name is given; nullptr when there is no such encoder.
const AVCodec* find_video_encoder(const std::string& name, const AVOutputFormat* container);

class VideoEncoder {
 public:
  // immediate: every send() hands its packet on at once (no frame threads),
  // as one file per picture needs.
  VideoEncoder(const AVCodec* codec, const VideoInfo& vi, bool global_header, const WriterOptions& options,
               bool immediate = false);

  AVCodecContext* context() const { return context_.get(); }

  // Which blocks of the decoded picture behind `frame` can pass through;
  // empty when the frame must be converted whole (no origin, another pixel
  // format or range). Reads only what is fixed once the encoder is open, so
  // it runs on the caller's thread while send() runs on the encode thread.
  PassThrough prepare(const VideoFrame& frame, const FrameOrigin& origin) const;

  void send(const VideoFrame& frame, const PassThrough& pass, int64_t pts, const PacketSink& sink);
  void send(const VideoFrame& frame, int64_t pts, const PacketSink& sink) { send(frame, PassThrough{}, pts, sink); }
  void flush(const PacketSink& sink);

 private:
  // The module's picture into the encoder's format: all of it, or one run of blocks.
  void convert(const VideoFrame& frame, AVFrame* p);
  void convert_run(const VideoFrame& frame, AVFrame* p, const BlockRun& run);

  AVPixelFormat source_format_ = AV_PIX_FMT_BGR0;  // BGRA when the fourth byte is alpha
  CodecContext context_;
  Frame picture_;
  Packet packet_;
  Frame converted_;               // a whole conversion, for formats converted by swscale, whose runs are copied from it
  bool converted_ready_ = false;  // converted_ holds the frame being sent
  Frame shared_;                  // the decoded picture itself, when nothing in it changed
  Scaler scaler_;
  YuvEncoding encoding_;  // the matrix and range of a YUV output
  bool own_kernel_ = false;
  bool own_alpha_kernel_ = false;  // BGRA to yuva444p10le in bands
  RgbToYuvWeights to_yuv_{};
  bool interlaced_ = false;
  bool top_field_first_ = false;
};

}  // namespace media
