#include "media/audio_streams.h"

#include <algorithm>

#include "media/ffmpeg_helpers.h"

namespace media {

namespace {

// The time of the first picture in the audio stream's time base: audio
// sample 0 lies there.
int64_t picture_origin(const AVFormatContext* format, const AVStream* audio) {
  const int video = av_find_best_stream(const_cast<AVFormatContext*>(format), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) return 0;
  const AVStream* v = format->streams[video];
  const int64_t start = v->start_time != AV_NOPTS_VALUE ? v->start_time : 0;
  return av_rescale_q(start, v->time_base, audio->time_base);
}

}  // namespace

std::vector<AudioStreamInfo> list_audio_streams(const std::string& path) {
  InputFormat format = open_input(path);
  std::vector<AudioStreamInfo> streams;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* s = format->streams[i];
    if (s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    AudioStreamInfo info;
    info.ordinal = static_cast<int>(streams.size());
    info.index = static_cast<int>(i);
    info.channels = s->codecpar->ch_layout.nb_channels;
    info.rate = s->codecpar->sample_rate;
    info.codec = avcodec_get_name(s->codecpar->codec_id);
    if (const AVCodecDescriptor* d = avcodec_descriptor_get(s->codecpar->codec_id))
      info.lossy = (d->props & AV_CODEC_PROP_LOSSY) && !(d->props & AV_CODEC_PROP_LOSSLESS);
    info.origin = picture_origin(format.get(), s);
    if (s->duration != AV_NOPTS_VALUE && info.rate > 0) {
      const int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
      const int64_t end = av_rescale_q(start + s->duration - info.origin, s->time_base, AVRational{1, info.rate});
      info.samples = std::max<int64_t>(end, 0);
    }
    streams.push_back(info);
  }
  return streams;
}

std::unique_ptr<AudioReader> open_audio_stream(const std::string& path, const AudioStreamInfo& stream) {
  // The origin comes with the listing: finding it again would open the file
  // and probe its pictures once more.
  return std::make_unique<AudioReader>(path, stream.index, stream.origin);
}

}  // namespace media
