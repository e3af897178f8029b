// One video encoder fed with host RGB32 frames: opens the encoder as its plan
// says (pixel format, tags, interlacing: encoder_plan.h), converts (flipping
// the bottom-up rows) with the input's matrix and range, encodes and hands
// packets on.
#pragma once

#include <functional>
#include <string>

#include "colour/yuv_coefficients.h"
#include "filter/host_interface.h"
#include "media/encoder_plan.h"
#include "media/ffmpeg_helpers.h"
#include "media/frame_origin.h"
#include "media/parallel_bands.h"
#include "media/pass_through.h"
#include "media/writer.h"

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

  // The encoder's picture for `frame` made of the decoded picture behind it
  // wherever the module changed nothing; empty when the frame must be
  // converted whole (no origin, another pixel format or range). Runs on a
  // thread other than send()'s (the writer's assembler), and uses only what
  // is fixed once the encoder is open besides state of its own, so the two
  // may run at the same time.
  PassThrough prepare(const PVideoFrame& frame, const FrameOrigin& origin);
  // The encoder's picture of the whole frame, made on prepare()'s thread so
  // that the module's picture need not wait in the encoder's queue; empty
  // when the conversion is swscale's, which stays on send()'s thread.
  PassThrough convert_ahead(const PVideoFrame& frame);

  // A frame converted whole, or a picture prepare() made.
  void send(const VideoFrame& frame, int64_t pts, const PacketSink& sink);
  void send(PassThrough& pass, int64_t pts, const PacketSink& sink);
  void flush(const PacketSink& sink);

 private:
  // The module's picture into the encoder's format, all of it.
  void convert(const VideoFrame& frame, AVFrame* p);
  // A picture of the encoder's format for prepare() to fill: one the encoder
  // is done with, or a new one.
  Frame spare_picture();
  void encode_picture(AVFrame* p, int64_t pts, const PacketSink& sink);

  EncoderPlan plan_;
  CodecContext context_;
  Frame picture_;
  Packet packet_;
  Frame converted_;  // a whole conversion, for formats converted by swscale, whose runs are copied from it
  // prepare()'s own: the pictures it fills, each handed out while the queue
  // or the encoder holds it, and the flags of the last comparison.
  std::vector<Frame> spares_;
  colour::ChangedBlocks blocks_;
  Scaler scaler_;
  colour::RgbToYuvWeights to_yuv_{};  // for our own converters
};

}  // namespace media
