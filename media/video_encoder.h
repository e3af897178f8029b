// One video encoder fed with host RGB32 frames: picks the pixel format,
// converts (flipping the bottom-up rows) with the input's matrix and range,
// tags the stream with the input's colour properties, field order and pixel
// shape, encodes and hands packets on.
#pragma once

#include <functional>
#include <string>

#include "filter/host_interface.h"
#include "media/ffmpeg_helpers.h"
#include "media/parallel_bands.h"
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
  void send(const VideoFrame& frame, int64_t pts, const PacketSink& sink);
  void flush(const PacketSink& sink);

 private:

  AVPixelFormat source_format_ = AV_PIX_FMT_BGR0;  // BGRA when the fourth byte is alpha
  CodecContext context_;
  Frame picture_;
  Packet packet_;
  Scaler scaler_;
  ParallelBands bands_;
  YuvEncoding encoding_;  // the matrix and range of a YUV output
  bool own_kernel_ = false;
  RgbToYuvWeights to_yuv_{};
  bool interlaced_ = false;
  bool top_field_first_ = false;
};

}  // namespace media
