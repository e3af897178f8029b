#include "media/ffmpeg_helpers.h"

#include <algorithm>
#include <cerrno>

#include "media/input_cancel.h"
#include "media/media_error.h"
#include "media/parallel_bands.h"
#include "media/stream_info_cache.h"

namespace media {

namespace {

std::atomic<const std::atomic<bool>*> g_cancel{nullptr};

int input_cancelled(void*) {
  const std::atomic<bool>* flag = g_cancel.load();
  return flag && flag->load() ? 1 : 0;
}

}  // namespace

void cancel_inputs_on(const std::atomic<bool>* flag) { g_cancel.store(flag); }

std::string av_error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

Frame make_frame() {
  Frame f(av_frame_alloc());
  if (!f) throw MediaError("out of memory for a frame");
  return f;
}

Packet make_packet() {
  Packet p(av_packet_alloc());
  if (!p) throw MediaError("out of memory for a packet");
  return p;
}

namespace {

// FFmpeg's own messages are terse; say what the user can do about the common ones.
std::string open_failure(const std::string& path, int code) {
  if (code == AVERROR_EXIT || input_cancelled(nullptr)) return "interrupted while opening '" + path + "'";
  std::string message = "cannot open '" + path + "': " + av_error_text(code);
  if (code == AVERROR(ENOENT)) return message + "; check the path";
  if (code == AVERROR(EACCES)) return message + "; check the file's permissions";
  if (code == AVERROR_INVALIDDATA || code == AVERROR(EINVAL) || code == AVERROR_EOF)
    return "cannot read '" + path + "': it is not a media file FFmpeg can read (" + av_error_text(code) + ")";
  return message;
}

}  // namespace

InputFormat open_input(const std::string& path, int only_stream) {
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) throw MediaError("out of memory for opening '" + path + "'");
  // A FIFO without a writer blocks in open(), a stalled one in read():
  // an interrupt must end either.
  raw->interrupt_callback = AVIOInterruptCB{input_cancelled, nullptr};
  int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (rc < 0) throw MediaError(open_failure(path, rc));
  InputFormat format(raw);
  // Finding a stream's parameters decodes some of it: a 4K picture costs
  // 30 ms or more. Streams that turn up only while reading are probed as
  // ever, so the one wanted is never left out.
  if (only_stream >= 0 && only_stream < static_cast<int>(format->nb_streams) &&
      !(format->ctx_flags & AVFMTCTX_NOHEADER))
    discard_other_streams(format.get(), only_stream);
  // ... and a file opened before in this process is not probed again.
  if (take_known_stream_info(path, format.get())) return format;
  rc = avformat_find_stream_info(format.get(), nullptr);
  if (rc < 0) throw MediaError(open_failure(path, rc));
  if (only_stream < 0) remember_stream_info(path, format.get());
  return format;
}

int video_decoder_threads(int cpus) {
  if (cpus <= 1) return 1;
  return std::min({cpus + 1, 16, std::max(4, cpus / 2 + 1)});
}

CodecContext open_decoder(const AVStream* stream, const std::string& path, bool one_thread) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec)
    throw MediaError("cannot decode '" + path + "': FFmpeg has no decoder for its " +
                     avcodec_get_name(stream->codecpar->codec_id) + " stream");
  CodecContext context(avcodec_alloc_context3(codec));
  if (!context) throw MediaError("out of memory for a decoder");
  int rc = avcodec_parameters_to_context(context.get(), stream->codecpar);
  if (rc >= 0) {
    context->pkt_timebase = stream->time_base;
    context->thread_count =
        one_thread ? 1 : context->codec_type == AVMEDIA_TYPE_VIDEO ? video_decoder_threads(usable_cpus()) : 0;
    rc = avcodec_open2(context.get(), codec, nullptr);
  }
  if (rc < 0)
    throw MediaError("cannot decode '" + path + "': the " + codec->name + " decoder fails to open (" +
                     av_error_text(rc) + ")");
  return context;
}

void discard_other_streams(AVFormatContext* format, int keep) {
  for (unsigned i = 0; i < format->nb_streams; ++i)
    format->streams[i]->discard = static_cast<int>(i) == keep ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

StreamDecoder::StreamDecoder(const std::string& path, int stream_index, bool one_thread)
    : format(open_input(path, stream_index)) {
  if (stream_index < 0 || stream_index >= static_cast<int>(format->nb_streams))
    throw MediaError("'" + path + "' changed while it was being opened");
  stream = format->streams[stream_index];
  discard_other_streams(format.get(), stream_index);
  decoder = open_decoder(stream, path, one_thread);
  packet = make_packet();
}

bool StreamDecoder::receive(AVFrame* frame) {
  for (;;) {
    if (state.done) return false;
    int rc = avcodec_receive_frame(decoder.get(), frame);
    if (rc == 0) return true;
    // The end of the stream, or a broken one: keep what decoded so far.
    if (rc != AVERROR(EAGAIN) || state.draining) {
      state.done = true;
      return false;
    }
    rc = av_read_frame(format.get(), packet.get());
    if (rc < 0) {
      // End of file, or a read error in a truncated file: flush what the decoder holds.
      state.draining = true;
      avcodec_send_packet(decoder.get(), nullptr);
      continue;
    }
    times.correct(packet.get());
    // A packet that does not decode (damaged data) is skipped; the next keyframe recovers.
    if (packet->stream_index == stream->index) avcodec_send_packet(decoder.get(), packet.get());
    av_packet_unref(packet.get());
  }
}

void StreamDecoder::restart() {
  avcodec_flush_buffers(decoder.get());
  state = {};
  times.restart();
}

void encode(AVCodecContext* encoder, const AVFrame* frame, AVPacket* packet, const PacketSink& sink) {
  auto fail = [&](int rc) {
    throw MediaError(std::string("the ") + encoder->codec->name + " encoder fails: " + av_error_text(rc));
  };
  int rc = avcodec_send_frame(encoder, frame);
  if (rc < 0 && !(frame == nullptr && rc == AVERROR_EOF)) fail(rc);
  for (;;) {
    rc = avcodec_receive_packet(encoder, packet);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
    if (rc < 0) fail(rc);
    sink(packet);
    av_packet_unref(packet);
  }
}

}  // namespace media
