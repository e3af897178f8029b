/*
 * Turns the host's interleaved samples into encoded packets, from picking a codec for the
 * container to draining the encoder at the end. Input passes through a resampler into a FIFO in
 * the encoder's sample format, and whole chunks leave the FIFO as timestamped frames whose packets
 * go to the caller's sink. The FIFO and the running timestamp carry over between calls, so input
 * may arrive in pieces of any length. Flushing comes once, after the last samples.
 */
#include "media/audio_encoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/container_table.h"
#include "media/media_error.h"

namespace media {

namespace {

constexpr int kPcmChunk = 4096;  // samples per frame for encoders that take any size

// These are all packed formats, with every channel in one plane, which is why send() passes a
// single input pointer. Any other type gives AV_SAMPLE_FMT_NONE, which the constructor turns into
// an error.
AVSampleFormat host_format(int sample_type) {
  switch (sample_type) {
    case SAMPLE_INT8:
      return AV_SAMPLE_FMT_U8;
    case SAMPLE_INT16:
      return AV_SAMPLE_FMT_S16;
    case SAMPLE_INT32:
      return AV_SAMPLE_FMT_S32;
    case SAMPLE_FLOAT:
      return AV_SAMPLE_FMT_FLT;
    default:
      return AV_SAMPLE_FMT_NONE;
  }
}

bool holds(const AVOutputFormat* container, AVCodecID id) { return container_takes(container, id); }

}  // namespace

namespace {

// A codec without a rate list states no restriction, so it counts as taking the rate; a list ends
// with 0.
bool takes_rate(const AVCodec* codec, int rate) {
  if (!codec->supported_samplerates) return true;
  for (const int* r = codec->supported_samplerates; *r; ++r)
    if (*r == rate) return true;
  return false;
}

}  // namespace

// The result is null when FFmpeg has no such encoder, so check it before constructing an
// AudioEncoder, which reads the codec's fields.
const AVCodec* choose_audio_encoder(const AVOutputFormat* container, int sample_type, int rate) {
  // What players of these take; a transport stream holds no PCM of the common kind.
  if (std::strcmp(container->name, "mp4") == 0 || std::strcmp(container->name, "mpegts") == 0)
    return avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (sample_type == SAMPLE_INT8 && holds(container, AV_CODEC_ID_PCM_U8))
    return avcodec_find_encoder(AV_CODEC_ID_PCM_U8);
  if (holds(container, AV_CODEC_ID_PCM_S16LE)) return avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  if (holds(container, AV_CODEC_ID_PCM_S16BE)) return avcodec_find_encoder(AV_CODEC_ID_PCM_S16BE);
  const AVCodec* codec = avcodec_find_encoder(container->audio_codec);
  // WebM's Opus takes 48 kHz and a few of its divisions only; Vorbis, which
  // WebM holds too, takes any rate and so keeps the audio as it is.
  if (codec && !takes_rate(codec, rate) && holds(container, AV_CODEC_ID_VORBIS))
    if (const AVCodec* vorbis = avcodec_find_encoder_by_name("libvorbis")) return vorbis;
  return codec;
}

AudioEncoder::AudioEncoder(const AVCodec* codec, const VideoInfo& vi, bool global_header) {
  input_format_ = host_format(vi.sample_type);
  if (input_format_ == AV_SAMPLE_FMT_NONE) throw MediaError("the clip's audio has a sample type no encoder takes");
  context_.reset(avcodec_alloc_context3(codec));
  if (!context_) throw MediaError("out of memory for an encoder");
  AVCodecContext* c = context_.get();
  c->sample_rate = vi.audio_samples_per_second;
  av_channel_layout_default(&c->ch_layout, vi.nchannels);
  c->time_base = AVRational{1, vi.audio_samples_per_second};
  // Starts from the encoder's first format and switches to the input's own if listed, so samples
  // are converted only when they must be.
  c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : input_format_;
  if (codec->sample_fmts)
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
      if (*f == input_format_) c->sample_fmt = *f;
  if (global_header) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(c, codec, nullptr);
  if (rc < 0)
    throw MediaError(std::string("the ") + codec->name + " audio encoder fails to open for " +
                     std::to_string(vi.audio_samples_per_second) + " Hz, " + std::to_string(vi.nchannels) +
                     " channels: " + av_error_text(rc) + "; try another container such as .mkv");
  // frame_size is set by avcodec_open2, so this has to follow the open.
  const bool any_size = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c->frame_size <= 0;
  chunk_ = any_size ? kPcmChunk : c->frame_size;
  bytes_per_input_frame_ = vi.nchannels * av_get_bytes_per_sample(input_format_);

  // Layout and rate are the same on both sides: only the sample format changes, so no samples wait
  // in the resampler and flush() need not drain it.
  rc = swr_alloc_set_opts2(&resampler_, &c->ch_layout, c->sample_fmt, c->sample_rate, &c->ch_layout, input_format_,
                           c->sample_rate, 0, nullptr);
  if (rc < 0 || swr_init(resampler_) < 0) throw MediaError("cannot convert the clip's audio for the encoder");
  fifo_ = av_audio_fifo_alloc(c->sample_fmt, vi.nchannels, chunk_ * 2);
  if (!fifo_) throw MediaError("out of memory for audio");
  frame_ = make_frame();
  packet_ = make_packet();
}

AudioEncoder::~AudioEncoder() {
  swr_free(&resampler_);
  if (fifo_) av_audio_fifo_free(fifo_);
}

void AudioEncoder::send(const uint8_t* samples, int64_t count, const PacketSink& sink) {
  AVCodecContext* c = context_.get();
  while (count > 0) {
    // At most 65536 samples per turn keeps the count within int and the temporary buffer small.
    const int n = static_cast<int>(std::min<int64_t>(count, 1 << 16));
    uint8_t** converted = nullptr;
    if (av_samples_alloc_array_and_samples(&converted, nullptr, c->ch_layout.nb_channels, n, c->sample_fmt, 0) < 0)
      throw MediaError("out of memory for audio");
    const uint8_t* in[1] = {samples};
    int done = swr_convert(resampler_, converted, n, in, n);
    if (done > 0) av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted), done);
    // The sample planes share one allocation, held by converted[0], and the pointer array is
    // another. Both go before the error check so that a throw leaks neither.
    av_freep(&converted[0]);
    av_freep(&converted);
    if (done < 0) throw MediaError("cannot convert the clip's audio for the encoder");
    samples += static_cast<size_t>(n) * bytes_per_input_frame_;
    count -= n;
    while (av_audio_fifo_size(fifo_) >= chunk_) encode_from_fifo(chunk_, sink);
  }
}

void AudioEncoder::encode_from_fifo(int count, const PacketSink& sink) {
  AVCodecContext* c = context_.get();
  // The encoder may still hold the previous frame's data, so each frame gets a new buffer. Unref
  // also clears the fields, and av_frame_get_buffer needs the count, format and layout set again
  // first.
  av_frame_unref(frame_.get());
  frame_->nb_samples = count;
  frame_->format = c->sample_fmt;
  frame_->sample_rate = c->sample_rate;
  av_channel_layout_copy(&frame_->ch_layout, &c->ch_layout);
  if (av_frame_get_buffer(frame_.get(), 0) < 0) throw MediaError("out of memory for audio");
  av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->data), count);
  // Timestamps count samples, matching the 1/rate time base: chunks of 1024 get 0, 1024, 2048.
  frame_->pts = next_pts_;
  next_pts_ += count;
  encode(c, frame_.get(), packet_.get(), sink);
}

void AudioEncoder::flush(const PacketSink& sink) {
  AVCodecContext* c = context_.get();
  // Always less than chunk_, since send() encodes every full chunk before returning.
  int left = av_audio_fifo_size(fifo_);
  if (left > 0) {
    if (c->frame_size > 0 &&
        !(c->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE))) {
      // A fixed-size encoder: pad the last frame with silence.
      std::vector<uint8_t> silence(static_cast<size_t>(chunk_ - left) * bytes_per_input_frame_,
                                   input_format_ == AV_SAMPLE_FMT_U8 ? 0x80 : 0);
      // Silence is in the input format because it takes the normal path through send(). With a
      // chunk of 1024 and 300 left, 724 samples fill the FIFO to exactly one chunk, which send()
      // encodes.
      send(silence.data(), chunk_ - left, sink);
    } else {
      encode_from_fifo(left, sink);
    }
  }
  // A null frame is FFmpeg's end-of-stream signal: the encoder gives up its delayed packets and
  // takes no more input.
  encode(c, nullptr, packet_.get(), sink);
}

}  // namespace media
