#include "media/source_clip.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "host/video_frame.h"
#include "media/audio_reader.h"
#include "media/ffmpeg_helpers.h"
#include "media/frame_rate.h"
#include "media/media_error.h"
#include "media/rgb_converter.h"
#include "media/stream_census.h"
#include "media/video_decoder.h"

namespace media {

namespace {

constexpr size_t kDecodeAhead = 6;  // frames queued by the decode thread
constexpr int64_t kSeekAhead = 48;  // further than this ahead, a seek beats decoding through

}  // namespace

struct SourceClip::Impl {
  Impl(const std::string& path, int video_stream, int width, int height)
      : video(path, video_stream), width(width), height(height), converter(width, height) {}

  ~Impl() { stop_worker(); }

  void start_worker(int64_t target) {
    started = true;
    stop = false;
    ended = false;
    error = nullptr;
    produced_next = target;
    run_produced = false;
    worker = std::thread([this, target] { work(target); });
  }

  void stop_worker() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
    ready.clear();
  }

  void work(int64_t target) {
    try {
      Frame picture = make_frame();
      if (target != decoder_position) {
        decoder_position = -1;
        video.seek(target, picture.get());
      }
      int64_t number = 0;
      for (;;) {
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return stop || ready.size() < kDecodeAhead; });
          if (stop) break;
        }
        if (!video.next(picture.get(), &number)) {
          decoder_position = -1;  // past the end: the next run seeks
          break;
        }
        decoder_position = number + 1;
        if (number < target) continue;
        // Rows aligned for the colour kernels' widest loads; the core's frames
        // come from a pool, so a long clip reuses a few buffers.
        PVideoFrame frame = host::new_frame_rows(width * 4, height, 64);
        converter.convert(picture.get(), frame->GetWritePtr(), frame->GetPitch());
        av_frame_unref(picture.get());
        std::lock_guard lock(mutex);
        ready.emplace_back(number, frame);
        newest = frame;
        produced_next = number + 1;
        run_produced = true;
        changed.notify_all();
      }
    } catch (...) {
      std::lock_guard lock(mutex);
      error = std::current_exception();
    }
    std::lock_guard lock(mutex);
    ended = true;
    changed.notify_all();
  }

  VideoDecoder video;
  std::unique_ptr<AudioReader> audio;
  int width, height;
  RgbConverter converter;
  bool top_field_first = false;

  std::thread worker;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<int64_t, PVideoFrame>> ready;  // guarded by mutex, as are the fields below
  bool stop = false;
  bool ended = false;
  std::exception_ptr error;
  int64_t produced_next = 0;
  bool run_produced = false;
  PVideoFrame newest;
  // The frame number the decoder delivers next without a seek; -1 unknown.
  // Written by the worker only, read by the next worker after a join.
  int64_t decoder_position = 0;
  int64_t decoded_end = -1;

  // Used by the caller's thread only.
  bool started = false;  // decoding starts at the first frame asked for: a user of the audio alone decodes no picture
  int last_number = -1;
  PVideoFrame last_frame;
};

Handle<SourceClip> SourceClip::open(const std::string& path) {
  InputFormat probe = open_input(path);
  const int video_stream = av_find_best_stream(probe.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video_stream < 0) throw MediaError("'" + path + "' has no video stream; give a file with video (and audio)");
  const int audio_stream = av_find_best_stream(probe.get(), AVMEDIA_TYPE_AUDIO, -1, video_stream, nullptr, 0);
  const AVStream* video = probe->streams[video_stream];
  const AVStream* audio = audio_stream >= 0 ? probe->streams[audio_stream] : nullptr;
  if (video->codecpar->width <= 0 || video->codecpar->height <= 0)
    throw MediaError("'" + path + "' has a video stream without a picture size; the file may be damaged");

  VideoInfo vi;
  vi.width = video->codecpar->width;
  vi.height = video->codecpar->height;
  vi.pixel_type = CS_BGR32;
  const AVRational rate = stream_frame_rate(video);
  vi.fps_numerator = rate.num;
  vi.fps_denominator = rate.den;

  auto impl = std::make_unique<Impl>(path, video_stream, vi.width, vi.height);
  impl->top_field_first = video->codecpar->field_order == AV_FIELD_TT || video->codecpar->field_order == AV_FIELD_BT;

  int64_t origin = 0;
  if (audio) {
    // Audio sample 0 is the time of the first picture.
    const int64_t video_start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    origin = av_rescale_q(video_start, video->time_base, audio->time_base);
    impl->audio = std::make_unique<AudioReader>(path, audio_stream, origin);
    vi.audio_samples_per_second = impl->audio->rate();
    vi.nchannels = impl->audio->channels();
    vi.sample_type = impl->audio->sample_type();
  }

  // Frame and sample counts: what the container says where it says it exactly,
  // a counting pass otherwise.
  int64_t frames = video->nb_frames;
  int64_t samples = -1;
  if (audio && audio->duration != AV_NOPTS_VALUE && audio->time_base.num == 1 &&
      audio->time_base.den == audio->codecpar->sample_rate) {
    samples = audio->duration - (audio->start_time != AV_NOPTS_VALUE ? audio->start_time : 0) +
              (audio->start_time != AV_NOPTS_VALUE ? audio->start_time - origin : 0);
  }
  if (frames <= 0 || (audio && samples < 0)) {
    StreamCensus census = count_streams(path, video_stream, audio_stream);
    if (frames <= 0) frames = census.video_frames;
    if (audio && samples < 0)
      samples = census.audio_exact ? census.audio_samples : count_audio_by_decoding(path, audio_stream);
  }
  if (frames <= 0) throw MediaError("'" + path + "' holds no video frames; the file may be damaged");
  if (frames > INT32_MAX) frames = INT32_MAX;
  vi.num_frames = static_cast<int>(frames);
  vi.num_audio_samples = audio ? std::max<int64_t>(samples, 0) : 0;

  return Handle<SourceClip>(new SourceClip(path, std::move(impl), vi));
}

SourceClip::SourceClip(std::string path, std::unique_ptr<Impl> impl, const VideoInfo& vi)
    : path_(std::move(path)), impl_(std::move(impl)), vi_(vi) {}

SourceClip::~SourceClip() = default;

PVideoFrame SourceClip::GetFrame(int n, IScriptEnvironment*) {
  Impl& s = *impl_;
  n = std::clamp(n, 0, vi_.num_frames - 1);
  if (n == s.last_number && s.last_frame) return s.last_frame;
  if (!s.started) s.start_worker(n);

  std::unique_lock lock(s.mutex);
  const int64_t front = s.ready.empty() ? s.produced_next : s.ready.front().first;
  if (n < front || n > front + kSeekAhead) {
    lock.unlock();
    s.stop_worker();
    s.start_worker(n);
    lock.lock();
  }
  PVideoFrame result;
  for (;;) {
    while (!s.ready.empty() && s.ready.front().first < n) s.ready.pop_front();
    s.changed.notify_all();
    if (!s.ready.empty()) {
      result = s.ready.front().second;
      if (s.ready.front().first == n) s.ready.pop_front();
      break;
    }
    if (s.ended) {
      if (s.error) std::rethrow_exception(s.error);
      // The stream ends before frame n: remember where, repeat the last picture.
      const int64_t end = s.run_produced ? s.produced_next : n;
      if (end < vi_.num_frames) s.decoded_end = s.decoded_end < 0 ? end : std::min(s.decoded_end, end);
      result = s.newest;
      break;
    }
    s.changed.wait(lock);
  }
  lock.unlock();
  if (!result) result = host::zeroed_frame(vi_);  // nothing decodes at all: black
  s.last_number = n;
  s.last_frame = result;
  return result;
}

bool SourceClip::GetParity(int) { return impl_->top_field_first; }

void SourceClip::GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment*) {
  if (!impl_->audio || count <= 0) return;
  impl_->audio->read(buf, start, count);
}

int SourceClip::decoded_frame_count() const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<int>(impl_->decoded_end);
}

}  // namespace media
