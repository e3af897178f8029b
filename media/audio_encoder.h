// One audio encoder fed with the host's interleaved samples: converts them to
// the encoder's format, cuts them into the encoder's frame size and hands
// packets on. Sample timestamps count from 0.
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include "filter/host_interface.h"
#include "media/ffmpeg_helpers.h"
#include "media/video_encoder.h"

namespace media {

// AAC for mp4; otherwise PCM in the clip's 8 or 16 bits where the container
// takes it, 16-bit PCM for every other input; the container's own default last
// (Vorbis in place of Opus at a rate Opus does not take).
const AVCodec* choose_audio_encoder(const AVOutputFormat* container, int sample_type, int rate);

class AudioEncoder {
 public:
  AudioEncoder(const AVCodec* codec, const VideoInfo& vi, bool global_header);
  ~AudioEncoder();

  AVCodecContext* context() const { return context_.get(); }
  void send(const uint8_t* samples, int64_t count, const PacketSink& sink);
  void flush(const PacketSink& sink);

 private:
  void encode_from_fifo(int count, const PacketSink& sink);

  CodecContext context_;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  Frame frame_;
  Packet packet_;
  int chunk_ = 0;  // samples per encoder frame
  int64_t next_pts_ = 0;
  AVSampleFormat input_format_ = AV_SAMPLE_FMT_S16;
  int bytes_per_input_frame_ = 0;
};

}  // namespace media
