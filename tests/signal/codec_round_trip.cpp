/*
 * Encodes 16-bit samples frame by frame, decodes each packet as soon as it appears, and collects
 * the result as interleaved 16-bit samples. Two converters sit at the ends, one into the encoder's
 * sample format and one out of the decoder's. After both codecs are flushed, a correlation search
 * finds the delay and the output is shifted back by it. Small owner structs free the FFmpeg
 * objects on every way out, including the exceptions check() throws.
 */
#include "tests/signal/codec_round_trip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace signal_test {

namespace {

// FFmpeg reports failure as a negative code; zero and positive values, such as a sample count,
// pass.
void check(int rc, const char* what) {
  if (rc < 0) throw std::runtime_error(std::string(what) + " failed: " + std::to_string(rc));
}

struct Codec {
  AVCodecContext* c = nullptr;
  // Takes the address because FFmpeg also clears the pointer; a context never allocated is null,
  // which is accepted.
  ~Codec() { avcodec_free_context(&c); }
};
struct Swr {
  SwrContext* s = nullptr;
  ~Swr() { swr_free(&s); }
};
struct FramePkt {
  AVFrame* f = av_frame_alloc();
  AVPacket* p = av_packet_alloc();
  ~FramePkt() {
    av_frame_free(&f);
    av_packet_free(&p);
  }
};

// Decoded samples of every frame the decoder gives, as interleaved s16.
void drain_decoder(AVCodecContext* dec, AVFrame* frame, SwrContext*& to_s16, int channels, std::vector<int16_t>& out) {
  // Any non-zero result ends the loop, such as the decoder wanting another packet or having
  // reached its end.
  while (avcodec_receive_frame(dec, frame) == 0) {
    // Made at the first frame, when the decoder's real format and layout are known, and kept by
    // the caller for later calls. Both rates are the same, so only the sample format changes.
    if (!to_s16) {
      check(swr_alloc_set_opts2(&to_s16, &frame->ch_layout, AV_SAMPLE_FMT_S16, frame->sample_rate, &frame->ch_layout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr),
            "swr");
      check(swr_init(to_s16), "swr_init");
    }
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(frame->nb_samples) * channels);
    // Taken after the resize, which may have moved the buffer.
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.data() + at)};
    const int n = swr_convert(to_s16, dst, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                              frame->nb_samples);
    // Must come before the resize below, where a negative count would turn into a huge size.
    check(n, "swr_convert");
    out.resize(at + static_cast<size_t>(n) * channels);
    av_frame_unref(frame);
  }
}

}  // namespace

bool have_encoder(const std::string& name) { return avcodec_find_encoder_by_name(name.c_str()) != nullptr; }

std::vector<int16_t> lossy_copy(const std::vector<int16_t>& in, int channels, int rate, const std::string& encoder,
                                int64_t bitrate, int align_channel) {
  // The encoders' own reports (average quantiser, skipped-sample timestamps) stay out of the test log.
  av_log_set_level(AV_LOG_ERROR);
  const AVCodec* enc_codec = avcodec_find_encoder_by_name(encoder.c_str());
  if (!enc_codec) throw std::runtime_error("no encoder " + encoder);
  Codec enc, dec;
  enc.c = avcodec_alloc_context3(enc_codec);
  enc.c->sample_rate = rate;
  enc.c->bit_rate = bitrate;
  av_channel_layout_default(&enc.c->ch_layout, channels);
  enc.c->time_base = AVRational{1, rate};
  // Starts with the first format the encoder lists and changes to interleaved 16-bit if that is
  // offered too.
  enc.c->sample_fmt = enc_codec->sample_fmts[0];
  for (const AVSampleFormat* f = enc_codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_S16) enc.c->sample_fmt = *f;
  check(avcodec_open2(enc.c, enc_codec, nullptr), "open encoder");

  const AVCodec* dec_codec = avcodec_find_decoder(enc_codec->id);
  if (!dec_codec) throw std::runtime_error("no decoder for " + encoder);
  dec.c = avcodec_alloc_context3(dec_codec);
  dec.c->sample_rate = rate;
  av_channel_layout_default(&dec.c->ch_layout, channels);
  // Some codecs keep their setup data outside the packets, and the decoder needs it before it is
  // opened. The zeroed padding is there because FFmpeg's readers may read past the end. The buffer
  // comes from FFmpeg's allocator because the context frees it.
  if (enc.c->extradata_size > 0) {
    dec.c->extradata = static_cast<uint8_t*>(av_mallocz(enc.c->extradata_size + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy_n(enc.c->extradata, enc.c->extradata_size, dec.c->extradata);
    dec.c->extradata_size = enc.c->extradata_size;
  }
  check(avcodec_open2(dec.c, dec_codec, nullptr), "open decoder");

  Swr to_enc;
  check(swr_alloc_set_opts2(&to_enc.s, &enc.c->ch_layout, enc.c->sample_fmt, rate, &enc.c->ch_layout, AV_SAMPLE_FMT_S16,
                            rate, 0, nullptr),
        "swr");
  check(swr_init(to_enc.s), "swr_init");
  Swr to_s16;
  FramePkt ef, df;
  std::vector<int16_t> out;
  // An encoder that takes frames of any length reports 0 here; 1024 is used then.
  const int frame_size = enc.c->frame_size > 0 ? enc.c->frame_size : 1024;
  const int64_t total = static_cast<int64_t>(in.size()) / channels;
  auto pump_packets = [&] {
    // One frame sent may yield no packet or several, so this reads until the encoder has no more
    // to give.
    while (avcodec_receive_packet(enc.c, ef.p) == 0) {
      check(avcodec_send_packet(dec.c, ef.p), "decode");
      av_packet_unref(ef.p);
      drain_decoder(dec.c, df.f, to_s16.s, channels, out);
    }
  };
  // Silence after the end flushes the codec's delay out with the samples.
  for (int64_t pos = 0; pos < total + 4 * frame_size; pos += frame_size) {
    // The encoder may still hold the previous buffer, so each round drops its own reference and
    // gets a new one. Unref also resets the fields, which is why they are all set again.
    av_frame_unref(ef.f);
    ef.f->nb_samples = frame_size;
    ef.f->format = enc.c->sample_fmt;
    ef.f->sample_rate = rate;
    av_channel_layout_copy(&ef.f->ch_layout, &enc.c->ch_layout);
    check(av_frame_get_buffer(ef.f, 0), "frame buffer");
    // Starts as silence, so the last partial frame and the extra frames past the input need no
    // special case.
    std::vector<int16_t> chunk(static_cast<size_t>(frame_size) * channels, 0);
    for (int64_t i = 0; i < frame_size && pos + i < total; ++i)
      for (int ch = 0; ch < channels; ++ch)
        chunk[static_cast<size_t>(i * channels + ch)] = in[static_cast<size_t>((pos + i) * channels + ch)];
    const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(chunk.data())};
    check(swr_convert(to_enc.s, ef.f->data, frame_size, src, frame_size), "swr_convert");
    // The time base is 1/rate, so a timestamp is simply a sample position.
    ef.f->pts = pos;
    check(avcodec_send_frame(enc.c, ef.f), "encode");
    pump_packets();
  }
  // A null frame tells the encoder to release what it still holds. Its last packets must reach the
  // decoder before the decoder gets its own null packet.
  check(avcodec_send_frame(enc.c, nullptr), "flush encoder");
  pump_packets();
  avcodec_send_packet(dec.c, nullptr);
  drain_decoder(dec.c, df.f, to_s16.s, channels, out);

  // The codec's delay: the shift that best lines the decode up with the input.
  const int64_t decoded = static_cast<int64_t>(out.size()) / channels;
  const int64_t span = std::min<int64_t>(total, rate);
  // Compares up to one second, starting a quarter of the way in where that fits. With 88200
  // samples at 44100 the stretch is 22050 to 66150; an input shorter than a second is compared
  // from 0.
  const int64_t from = std::min<int64_t>(total / 4, std::max<int64_t>(0, total - span));
  int64_t best_lag = 0;
  double best = -1e300;
  for (int64_t lag = 0; lag <= 5000; ++lag) {
    // A larger lag would read past the decoded samples.
    if (from + span + lag > decoded) break;
    double sum = 0.0;
    // Every second sample is enough to find the peak and halves the work.
    for (int64_t i = from; i < from + span; i += 2)
      sum += static_cast<double>(in[static_cast<size_t>(i * channels + align_channel)]) *
             out[static_cast<size_t>((i + lag) * channels + align_channel)];
    // A strict comparison keeps the smallest lag when two sums are equal.
    if (sum > best) {
      best = sum;
      best_lag = lag;
    }
  }
  // Sized like the input and filled with zeros, so a decode that ends early leaves silence at the
  // end. One lag serves all channels, which keeps them in step with each other.
  std::vector<int16_t> aligned(in.size(), 0);
  for (int64_t i = 0; i < total && i + best_lag < decoded; ++i)
    for (int ch = 0; ch < channels; ++ch)
      aligned[static_cast<size_t>(i * channels + ch)] = out[static_cast<size_t>((i + best_lag) * channels + ch)];
  return aligned;
}

}  // namespace signal_test
