#include "media/stream_census.h"

#include <algorithm>

#include "media/ffmpeg_helpers.h"

namespace media {

StreamCensus count_streams(AVFormatContext* format, int video_stream, int audio_stream) {
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const int index = static_cast<int>(i);
    format->streams[i]->discard = index == video_stream || index == audio_stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
  StreamCensus census;
  const AVStream* audio = audio_stream >= 0 ? format->streams[audio_stream] : nullptr;
  const int rate = audio ? audio->codecpar->sample_rate : 0;
  Packet packet = make_packet();
  ContinuousTimestamps times(format);
  while (av_read_frame(format, packet.get()) >= 0) {
    times.correct(packet.get());
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (ts != AV_NOPTS_VALUE) {
      const AVRational tb = format->streams[packet->stream_index]->time_base;
      const int64_t end = av_rescale_q(ts + std::max<int64_t>(packet->duration, 0), tb, AVRational{1, AV_TIME_BASE});
      census.end_us = std::max(census.end_us, end);
      if (packet->stream_index == video_stream) census.video_end_us = std::max(census.video_end_us, end);
    }
    if (packet->stream_index == video_stream) {
      ++census.video_frames;
    } else if (audio && packet->stream_index == audio_stream && rate > 0) {
      // Exact for PCM and fixed-size frames; the packet's duration otherwise.
      int samples = av_get_audio_frame_duration2(audio->codecpar, packet->size);
      if (samples > 0)
        census.audio_samples += samples;
      else if (packet->duration > 0)
        census.audio_samples += av_rescale_q(packet->duration, audio->time_base, AVRational{1, rate});
      else
        census.audio_exact = false;
    }
    av_packet_unref(packet.get());
  }
  if (audio && census.audio_samples > audio->codecpar->initial_padding)
    census.audio_samples -= audio->codecpar->initial_padding;
  return census;
}

int64_t count_audio_by_decoding(const std::string& path, int audio_stream) {
  StreamDecoder audio(path, audio_stream);
  Frame frame = make_frame();
  int64_t samples = 0;
  while (audio.receive(frame.get())) samples += frame->nb_samples;
  return samples;
}

}  // namespace media
