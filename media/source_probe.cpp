#include "media/source_probe.h"

#include <algorithm>
#include <string_view>

#include "media/ffmpeg_helpers.h"
#include "media/frame_rate.h"
#include "media/frame_times.h"
#include "media/read_video_properties.h"
#include "media/media_error.h"
#include "media/stream_census.h"

namespace media {

namespace {

// Frames the container says the video holds beyond the packets that are
// really there: a file cut short (or damaged at its end) keeps the duration
// its header was written with. The video stream's own end where the muxer
// tags it (FFmpeg's and mkvmerge's Matroska), else a Matroska segment's
// duration against the end of the counted streams. Other containers' stated
// durations are estimates or measured from other origins, so they are not
// trusted; less than half a frame is rounding, not a loss.
int64_t frames_missing_at_end(const AVFormatContext* input, const AVStream* video, const StreamCensus& census,
                              AVRational rate) {
  int64_t stated = INT64_MIN, counted = INT64_MIN;
  int64_t tagged = 0;
  const AVDictionaryEntry* tag = av_dict_get(video->metadata, "DURATION", nullptr, 0);
  if (tag && av_parse_time(&tagged, tag->value, 1) == 0 && tagged > 0) {
    stated = tagged;
    counted = census.video_end_us;
  } else if (std::string_view(input->iformat->name).find("matroska") != std::string_view::npos &&
             input->duration != AV_NOPTS_VALUE && input->duration > 0) {
    stated = input->duration;  // from time 0; a later start only makes it smaller
    counted = census.end_us;
  }
  if (stated == INT64_MIN || counted == INT64_MIN || stated <= counted) return 0;
  // (stated - counted) microseconds at rate.num / rate.den frames a second, rounded.
  return av_rescale_rnd(stated - counted, rate.num, int64_t{rate.den} * AV_TIME_BASE, AV_ROUND_NEAR_INF);
}

}  // namespace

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
  probe.video_properties = read_video_properties(input.get(), video);
  probe.top_field_first =
      probe.video_properties.field_order == AV_FIELD_TT || probe.video_properties.field_order == AV_FIELD_BT;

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
    // On the file as it was opened: opening it afresh would probe its streams again.
    StreamCensus census = count_streams(input.get(), probe.video_stream, audio_stream);
    if (frames <= 0) {
      // The file claims its stated length, so that reading it meets the
      // early end and says so, as with an index that promises too much.
      frames = census.video_frames;
      if (frames > 0) frames += frames_missing_at_end(input.get(), video, census, rate);
    }
    if (audio && samples < 0)
      samples = census.audio_exact ? census.audio_samples : count_audio_by_decoding(path, audio_stream);
  }
  if (frames <= 0) throw MediaError("'" + path + "' holds no video frames; the file may be damaged");
  if (frames > INT32_MAX) frames = INT32_MAX;
  vi.num_frames = static_cast<int>(frames);
  probe.timeline = read_frame_timeline(path, probe.video_stream, vi.num_frames, vi.fps_numerator, vi.fps_denominator);
  vi.fps_numerator = probe.timeline.fps_num();
  vi.fps_denominator = probe.timeline.fps_den();
  vi.num_audio_samples = audio ? std::max<int64_t>(samples, 0) : 0;
  return probe;
}

}  // namespace media
