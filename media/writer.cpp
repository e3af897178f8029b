#include "media/writer.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "media/bounded_queue.h"
#include "media/image_pattern.h"
#include "media/media_error.h"
#include "media/sinks.h"

namespace media {

namespace {

// Between the filter and the encoder, the frame being encoded included: one
// 1080p frame and beyond, six small ones at most. Longer queues bought no
// speed, only memory.
constexpr size_t kEncodeQueueBytes = size_t{12} << 20;

// Runs one sink on an encode thread of its own behind a short queue.
class QueuedWriter final : public Writer {
 public:
  QueuedWriter(std::unique_ptr<Sink> sink, const WriterOptions& options)
      : sink_(std::move(sink)), overwrite_(options.overwrite), cancel_(options.cancel) {
    thread_ = std::thread([this] { run(); });
  }

  ~QueuedWriter() override {
    abandon_ = true;
    queue_.close();
    if (thread_.joinable()) thread_.join();
  }

  void write(PVideoFrame frame, std::vector<uint8_t> audio, const FrameOrigin& origin) override {
    if (failed_) rethrow();
    PassThrough pass = sink_->prepare(frame, origin);
    size_t bytes = audio.size();
    if (pass) {
      // The picture is made: the module's frame is let go now, unless the
      // encode thread still has blocks of it to convert.
      frame = nullptr;
      for (const AVBufferRef* b : pass.picture->buf)
        if (b) bytes += b->size;
      if (pass.pending) bytes += static_cast<size_t>(pass.pending->GetPitch()) * pass.pending->GetHeight();
    } else {
      bytes += static_cast<size_t>(frame->GetPitch()) * frame->GetHeight();
    }
    if (!queue_.push(Item{std::move(frame), std::move(audio), std::move(pass)},
                     std::max(bytes, kEncodeQueueBytes / 6)))
      rethrow();
  }

  void finish() override {
    queue_.close();
    if (thread_.joinable()) thread_.join();
    rethrow();
    if (stopping()) throw MediaError("interrupted; nothing was written");
    sink_->commit(overwrite_);
  }

  std::string description() const override { return sink_->description(); }
  std::string left_out() const override { return sink_->left_out(); }

 private:
  struct Item {
    PVideoFrame frame;  // empty when pass holds the picture
    std::vector<uint8_t> audio;
    PassThrough pass;
  };

  bool stopping() const { return abandon_ || (cancel_ && cancel_->load()); }

  void run() {
    try {
      // The frame being encoded keeps its room in the queue, so write()
      // cannot have a third picture made and waiting beside the queued one.
      size_t weight = 0;
      while (auto item = queue_.take(&weight)) {
        if (stopping()) break;
        sink_->encode(item->frame, item->pass, item->audio);
        item.reset();
        queue_.release(weight);
      }
      if (!stopping()) sink_->close([this] { return stopping(); });
    } catch (...) {
      error_ = std::current_exception();
      failed_ = true;
    }
    // Whatever ended the work, a write() waiting for room must wake up.
    queue_.close();
  }

  void rethrow() {
    if (failed_) std::rethrow_exception(error_);
    if (stopping()) throw MediaError("interrupted; nothing was written");
  }

  std::unique_ptr<Sink> sink_;
  bool overwrite_;
  const std::atomic<bool>* cancel_;
  BoundedQueue<Item> queue_{kEncodeQueueBytes};
  std::atomic<bool> abandon_{false};
  std::atomic<bool> failed_{false};
  std::exception_ptr error_;  // written before failed_ is set
  std::thread thread_;
};

}  // namespace

bool writes_pictures(const std::string& path) { return is_png_name(path); }

bool writes_picture_sequence(const std::string& path) { return is_png_name(path) && has_pattern(path); }

std::string picture_count_problem(const std::string& path, int count) {
  if (!writes_pictures(path) || writes_picture_sequence(path) || count == 1) return {};
  return "'" + path + "' holds one picture but the clip has " + std::to_string(count) +
         " frames; pick one with --frames N:N or name a sequence like frame_%05d.png";
}

std::vector<std::string> output_paths(const std::string& path, int first, int last) {
  if (!writes_picture_sequence(path)) return {path};
  std::vector<std::string> paths;
  for (int n = first; n <= last; ++n) paths.push_back(expand_pattern(path, n));
  return paths;
}

std::unique_ptr<Writer> Writer::create(const std::string& path, const VideoInfo& vi, int first_frame,
                                       const WriterOptions& options) {
  if (vi.width <= 0 || vi.height <= 0 || vi.fps_numerator <= 0 || vi.fps_denominator <= 0)
    throw MediaError("cannot write '" + path + "': the clip has no picture size or frame rate");
  std::unique_ptr<Sink> sink = writes_pictures(path) ? make_png_sink(path, vi, first_frame, options.alpha)
                                                     : make_container_sink(path, vi, first_frame, options);
  return std::make_unique<QueuedWriter>(std::move(sink), options);
}

}  // namespace media
