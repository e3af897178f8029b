#include "media/source_probe.h"

#include <algorithm>

#include "media/ffmpeg_helpers.h"
#include "media/frame_rate.h"
#include "media/read_video_properties.h"
#include "media/media_error.h"
#include "media/stream_census.h"

namespace media {

SourceProbe probe_source(const std::string& path) {
  InputFormat input = open_input(path);
  SourceProbe probe;
  probe.video_stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (probe.video_stream < 0)
    throw MediaError("'" + path + "' has no video stream; give a file with video (and audio)");
  const int audio_stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, probe.video_stream, nullptr, 0);
  probe.audio_stream = audio_stream >= 0 ? audio_stream : -1;
  const AVStream* video = input->streams[probe.video_stream];
  const AVStream* audio = audio_stream >= 0 ? input->streams[audio_stream] : nullptr;
  if (video->codecpar->width <= 0 || video->codecpar->height <= 0)
    throw MediaError("'" + path + "' has a video stream without a picture size; the file may be damaged");

  VideoInfo& vi = probe.vi;
  vi.width = video->codecpar->width;
  vi.height = video->codecpar->height;
  vi.pixel_type = CS_BGR32;
  const AVRational rate = stream_frame_rate(video);
  vi.fps_numerator = rate.num;
  vi.fps_denominator = rate.den;
  probe.top_field_first =
      video->codecpar->field_order == AV_FIELD_TT || video->codecpar->field_order == AV_FIELD_BT;

  if (audio) {
    // Audio sample 0 is the time of the first picture.
    const int64_t video_start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    probe.audio_origin = av_rescale_q(video_start, video->time_base, audio->time_base);
  }

  // Frame and sample counts: what the container says where it says it exactly,
  // a counting pass otherwise.
  int64_t frames = video->nb_frames;
  int64_t samples = -1;
  if (audio && audio->duration != AV_NOPTS_VALUE && audio->time_base.num == 1 &&
      audio->time_base.den == audio->codecpar->sample_rate) {
    samples = audio->duration - (audio->start_time != AV_NOPTS_VALUE ? audio->start_time : 0) +
              (audio->start_time != AV_NOPTS_VALUE ? audio->start_time - probe.audio_origin : 0);
  }
  if (frames <= 0 || (audio && samples < 0)) {
    StreamCensus census = count_streams(path, probe.video_stream, audio_stream);
    if (frames <= 0) frames = census.video_frames;
    if (audio && samples < 0)
      samples = census.audio_exact ? census.audio_samples : count_audio_by_decoding(path, audio_stream);
  }
  if (frames <= 0) throw MediaError("'" + path + "' holds no video frames; the file may be damaged");
  if (frames > INT32_MAX) frames = INT32_MAX;
  vi.num_frames = static_cast<int>(frames);
  vi.num_audio_samples = audio ? std::max<int64_t>(samples, 0) : 0;
  probe.video_properties = read_video_properties(input.get(), video);
  return probe;
}

}  // namespace media
