#include "media/frame_prefetcher.h"

#include <algorithm>

#include "host/video_frame.h"
#include "media/ffmpeg_helpers.h"
#include "media/media_error.h"
#include "media/pass_through.h"
#include "media/rgb_converter.h"
#include "media/video_decoder.h"

namespace media {

namespace {

size_t picture_bytes(const AVFrame* f) {
  size_t bytes = 0;
  for (const AVBufferRef* b : f->buf)
    if (b) bytes += b->size;
  return bytes;
}

}  // namespace

struct FramePrefetcher::Impl {
  Impl(const std::string& path, int video_stream, int width, int height,
       std::shared_ptr<const std::vector<int64_t>> ticks)
      : video(path, video_stream, std::move(ticks)), converter(width, height), width(width), height(height) {}

  enum class Step { kMore, kEnd, kFailed };
  void work();
  // Decodes up to the next frame of the run at or after `target` and queues
  // it. kEnd: the stream is over; kFailed: the failure is queued already.
  Step produce(uint64_t generation, int64_t target, int64_t* produced_next, bool* produced);

  VideoDecoder video;
  RgbConverter converter;
  int width, height;
  BoundedQueue<Item> queue{kQueueBytes};

  std::mutex mutex;
  std::condition_variable requested;
  uint64_t wanted_generation = 0;  // guarded by mutex, as are the two below
  int64_t wanted_target = 0;
  bool quit = false;

  // The caller's side: the generation that next() hands out.
  uint64_t current = 0;
  // The frame number the decoder delivers next without a seek; -1 unknown.
  // The worker's own.
  int64_t decoder_position = 0;
  std::thread worker;
};

FramePrefetcher::FramePrefetcher(const std::string& path, int video_stream, int width, int height,
                                 std::shared_ptr<const std::vector<int64_t>> ticks)
    : impl_(std::make_unique<Impl>(path, video_stream, width, height, std::move(ticks))) {
  impl_->worker = std::thread([impl = impl_.get()] { impl->work(); });
}

FramePrefetcher::~FramePrefetcher() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->quit = true;
  }
  impl_->requested.notify_all();
  impl_->queue.close();  // a push waiting for room gives up
  impl_->worker.join();
}

void FramePrefetcher::seek(int64_t target) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->current = ++impl_->wanted_generation;
    impl_->wanted_target = target;
  }
  impl_->requested.notify_all();
}

FramePrefetcher::Item FramePrefetcher::next() {
  for (;;) {
    std::optional<Item> item = impl_->queue.pop();
    if (!item) throw MediaError("the video decoder stopped");
    if (item->generation == impl_->current) return std::move(*item);
    // A run that a seek has replaced: drop it.
  }
}

bool FramePrefetcher::next_picture(int64_t* number) {
  bool picture = false;
  impl_->queue.peek([&](const Item& item) {
    picture = item.generation == impl_->current && !item.end;
    *number = item.number;
  });
  return picture;
}

void FramePrefetcher::Impl::work() {
  uint64_t generation = 0;
  int64_t target = 0;
  int64_t produced_next = 0;
  bool produced = false;
  bool running = false;
  for (;;) {
    {
      std::unique_lock lock(mutex);
      if (!running) requested.wait(lock, [&] { return quit || wanted_generation != generation; });
      if (quit) return;
      if (wanted_generation != generation) {
        generation = wanted_generation;
        target = wanted_target;
        running = true;
        produced_next = target;
        produced = false;
        if (target != decoder_position) {
          lock.unlock();
          try {
            decoder_position = -1;
            Frame scratch = make_frame();
            video.seek(target, scratch.get());
          } catch (...) {
            Item end{generation, target, true, false, std::current_exception(), {}};
            running = false;
            if (!queue.push(std::move(end))) return;
            continue;
          }
        }
      }
    }
    const Step step = produce(generation, target, &produced_next, &produced);
    if (step == Step::kMore) continue;
    running = false;
    if (step == Step::kEnd && !queue.push(Item{generation, produced_next, true, produced, nullptr, {}})) return;
  }
}

FramePrefetcher::Impl::Step FramePrefetcher::Impl::produce(uint64_t generation, int64_t target, int64_t* produced_next, bool* produced) {
  try {
    Frame picture = make_frame();
    int64_t number = 0;
    if (!video.next(picture.get(), &number)) {
      decoder_position = -1;  // past the end: the next run seeks
      return Step::kEnd;
    }
    decoder_position = number + 1;
    if (number < target) return Step::kMore;
    // A decoded picture that can never pass through (RGB, packed formats)
    // goes back to the decoder as soon as it is converted.
    const bool keep_decoded = format_passes_through(static_cast<AVPixelFormat>(picture->format));
    // Rows aligned for the colour kernels' widest loads; the core's frames
    // come from a pool, so a long clip reuses a few buffers.
    const size_t weight = std::max(
        static_cast<size_t>(width) * 4 * height + (keep_decoded ? picture_bytes(picture.get()) : 0), kQueueBytes / 8);
    // The RGB32 picture is made only once the queue can take it: a picture
    // converted ahead and left waiting for room is one more in memory.
    if (!queue.wait_for_room(weight)) return Step::kFailed;  // closed: the loop finds quit set
    PVideoFrame frame = host::new_frame_rows(width * 4, height, 64);
    converter.convert(picture.get(), frame->GetWritePtr(), frame->GetPitch());
    std::shared_ptr<const AVFrame> decoded;
    if (keep_decoded)
      decoded.reset(picture.release(), [](const AVFrame* f) {
        AVFrame* owned = const_cast<AVFrame*>(f);
        av_frame_free(&owned);
      });
    picture.reset();
    Item item{generation, number, false, false, nullptr, FrameOrigin{std::move(frame), std::move(decoded)}};
    *produced_next = number + 1;
    *produced = true;
    // On a closed queue the loop finds quit set and ends.
    queue.push(std::move(item), weight);
    return Step::kMore;
  } catch (...) {
    decoder_position = -1;
    Item end{generation, *produced_next, true, *produced, std::current_exception(), {}};
    queue.push(std::move(end));
    return Step::kFailed;
  }
}

}  // namespace media
