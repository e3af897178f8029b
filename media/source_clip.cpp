#include "media/source_clip.h"

#include <algorithm>
#include <optional>

#include "host/video_frame.h"
#include "media/audio_reader.h"
#include "media/field_order.h"
#include "media/frame_prefetcher.h"
#include "media/source_probe.h"

namespace media {

namespace {

constexpr int64_t kSeekAhead = 48;  // further than this ahead, a seek beats decoding through

}  // namespace

struct SourceClip::Impl {
  Impl(const std::string& path, const SourceProbe& probe)
      : frames(path, probe.video_stream, probe.vi.width, probe.vi.height,
               probe.timeline.variable() ? std::make_shared<const std::vector<int64_t>>(probe.timeline.ticks())
                                         : nullptr),
        top_field_first(probe.top_field_first) {}

  FramePrefetcher frames;
  std::unique_ptr<AudioReader> audio;
  bool top_field_first;

  std::optional<FramePrefetcher::Item> pending;  // the run's next item, not yet handed out
  FrameOrigin newest;                            // the run's last frame, for requests past the end
  int decoded_end = -1;
  bool started = false;  // decoding starts at the first frame asked for: a user of the audio alone decodes no picture
  int last_number = -1;
  FrameOrigin last;
};

Handle<SourceClip> SourceClip::open(const std::string& path) {
  const SourceProbe probe = probe_source(path);
  VideoInfo vi = probe.vi;
  auto impl = std::make_unique<Impl>(path, probe);
  if (probe.audio_stream >= 0) {
    impl->audio = std::make_unique<AudioReader>(path, probe.audio_stream, probe.audio_origin);
    vi.audio_samples_per_second = impl->audio->rate();
    vi.nchannels = impl->audio->channels();
    vi.sample_type = impl->audio->sample_type();
  }
  Handle<SourceClip> clip(new SourceClip(path, std::move(impl), vi));
  clip->properties_ = probe.video_properties;
  clip->timeline_ = probe.timeline;
  clip->video_stream_ = probe.video_stream;
  return clip;
}

SourceClip::SourceClip(std::string path, std::unique_ptr<Impl> impl, const VideoInfo& vi)
    : path_(std::move(path)), impl_(std::move(impl)), vi_(vi) {}

SourceClip::~SourceClip() = default;

PVideoFrame SourceClip::GetFrame(int n, IScriptEnvironment*) {
  Impl& s = *impl_;
  n = std::clamp(n, 0, vi_.num_frames - 1);
  if (n == s.last_number && s.last.given) return s.last.given;
  if (!s.started) {
    s.frames.seek(n);
    s.started = true;
  }
  // The next picture of the run will stand for this request (no seek, no
  // end before it): what is held for the last one goes before it is taken,
  // since taking it lets the decoder convert the one after it.
  if (!s.pending && s.last_number >= 0) {
    int64_t next = 0;
    if (s.frames.next_picture(&next) && next <= n && n <= next + kSeekAhead) {
      s.last = {};
      s.newest = {};
      s.last_number = -1;
    }
  }

  FrameOrigin result;
  for (bool first = true;; first = false) {
    if (!s.pending) s.pending = s.frames.next();
    FramePrefetcher::Item& item = *s.pending;
    // Behind the run or far ahead of it: start a new run at n.
    if (first && (n < item.number || n > item.number + kSeekAhead)) {
      s.frames.seek(n);
      s.pending.reset();
      continue;
    }
    if (item.end) {
      if (item.error) std::rethrow_exception(item.error);
      // The stream ends before frame n: remember where, repeat the last picture.
      const int64_t end = item.produced ? item.number : n;
      if (end < vi_.num_frames)
        s.decoded_end = s.decoded_end < 0 ? static_cast<int>(end) : std::min(s.decoded_end, static_cast<int>(end));
      result = s.newest;
      break;
    }
    s.newest = item.origin;
    if (item.number < n) {
      s.pending.reset();
      continue;
    }
    // Frame n itself, or the first after it that the stream holds.
    result = item.origin;
    if (item.number == n) s.pending.reset();
    break;
  }
  if (!result.given) result.given = host::zeroed_frame(vi_);  // nothing decodes at all: black
  s.last_number = n;
  s.last = result;
  return result.given;
}

bool SourceClip::GetParity(int) { return impl_->top_field_first; }

const VideoProperties& SourceClip::properties() const {
  if (!field_order_known_) {
    properties_.field_order = decoded_field_order(path_, video_stream_, properties_.field_order);
    field_order_known_ = true;
  }
  return properties_;
}

void SourceClip::GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment*) {
  if (!impl_->audio || count <= 0) return;
  impl_->audio->read(buf, start, count);
}

int SourceClip::decoded_frame_count() const { return impl_->decoded_end; }

FrameOrigin SourceClip::origin(int n) const {
  if (n != impl_->last_number) return {};
  return impl_->last;
}

}  // namespace media
