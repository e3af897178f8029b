// Owning handles for FFmpeg objects and the small helpers every media file
// needs. Internal to media/: public headers do not include FFmpeg.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "media/continuous_timestamps.h"

namespace media {

std::string av_error_text(int code);

// FFmpeg keeps what a file says in its enumerations (colour tags, field
// order); a damaged file can put a number outside them there, which is
// undefined to load as the enum and meaningless to pass on: it reads as
// `unspecified`.
template <typename E>
int known_or(const E& field, int end, int unspecified) {
  static_assert(sizeof(E) == sizeof(int), "FFmpeg's enumerations are stored as int");
  int value;
  std::memcpy(&value, &field, sizeof value);
  return value >= 0 && value < end ? value : unspecified;
}

struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using InputFormat = std::unique_ptr<AVFormatContext, InputCloser>;

struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;

struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

struct ScalerFree {
  void operator()(SwsContext* c) const { sws_freeContext(c); }
};
using Scaler = std::unique_ptr<SwsContext, ScalerFree>;

Frame make_frame();
Packet make_packet();

// Opens a file for reading and reads its stream headers; throws MediaError
// with a message that names the file. With `only_stream`, the other streams
// are left out of the reading of the headers where the container lists its
// streams up front: a reader of the audio then decodes no picture to open.
InputFormat open_input(const std::string& path, int only_stream = -1);

// A decoder for the stream: FFmpeg's automatic thread count, except that a
// video decoder takes at most video_decoder_threads(), or one thread with
// `one_thread` (a look at the first frame alone).
CodecContext open_decoder(const AVStream* stream, const std::string& path, bool one_thread = false);

// Threads for a video decoder on `cpus` usable CPUs: FFmpeg's automatic
// count (one more than the CPUs, at most 16) up to 4, then half the CPUs and
// one. A camera's grainy H.264 costs as much to decode as x264 ultrafast
// costs to encode, so the decoder must keep pace with the encoder; yet each
// frame thread holds pictures and tables of its own, and threads beyond half
// the CPUs only take the CPUs from the encoder and the module.
int video_decoder_threads(int cpus);

// Keeps the demuxer from delivering packets of every stream but this one.
void discard_other_streams(AVFormatContext* format, int keep);

// Takes each packet an encoder puts out.
using PacketSink = std::function<void(AVPacket*)>;

// Sends a frame to the encoder (nullptr: the end of the stream) and hands
// every packet it then has to sink. Throws MediaError naming the codec.
void encode(AVCodecContext* encoder, const AVFrame* frame, AVPacket* packet, const PacketSink& sink);

// Where one stream's decode loop stands; a seek starts it afresh.
struct DecodeState {
  bool draining = false;  // the demuxer is exhausted, the decoder is being flushed
  bool done = false;      // nothing more will come
};

// One stream of a file, read through a demuxer and a decoder of its own.
struct StreamDecoder {
  // Throws MediaError when the file cannot be opened or the stream decoded.
  StreamDecoder(const std::string& path, int stream_index, bool one_thread = false);

  // The next decoded frame, reading packets as the decoder asks for them.
  // False once the stream is over, at its end or at a damaged stretch the
  // decoder cannot get past: what decoded before that is kept.
  bool receive(AVFrame* frame);
  // After a seek of `format`: drops what the decoder holds and starts afresh.
  void restart();

  InputFormat format;
  AVStream* stream = nullptr;
  CodecContext decoder;
  Packet packet;
  DecodeState state;
  ContinuousTimestamps times{format.get()};
};

}  // namespace media
