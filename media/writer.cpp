#include "media/writer.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "media/bounded_queue.h"
#include "media/ffmpeg_helpers.h"
#include "media/image_pattern.h"
#include "media/media_error.h"
#include "media/parallel_bands.h"
#include "media/sinks.h"

namespace media {

namespace {

// Between the assembler and the encoder, the picture being encoded included:
// two 1080p 4:2:0 pictures (the one being encoded and one ready for it), one
// 1080p RGB or 10-bit picture, one at 4K, six small ones at most. The one
// ready keeps the encoder from waiting on the assembler's wake-up; x264 keeps
// its own lookahead of frames, so every picture more is memory held for no
// speed.
constexpr size_t kEncodeQueueBytes = size_t{8} << 20;

// RGB32 frames above this (larger than 4K) are made into the encoder's
// picture on the caller's thread.
constexpr size_t kOverlapBytes = size_t{64} << 20;

// Runs one sink on two threads of its own: one makes the encoder's picture
// of each frame (the pass-through's comparison and copy, or the whole
// conversion, over the band pool), the other encodes, each behind a short
// queue. The module's thread
// then only runs the module, and the three work on consecutive frames at
// once.
class QueuedWriter final : public Writer {
 public:
  QueuedWriter(std::unique_ptr<Sink> sink, const WriterOptions& options)
      : sink_(std::move(sink)),
        make_here_((options.cpus > 0 ? options.cpus : usable_cpus()) <= 2),
        overwrite_(options.overwrite),
        cancel_(options.cancel) {
    assembler_ = std::thread([this] { assemble(); });
    encoder_ = std::thread([this] { encode(); });
  }

  ~QueuedWriter() override {
    abandon_ = true;
    frames_.close();
    pictures_.close();
    if (assembler_.joinable()) assembler_.join();
    if (encoder_.joinable()) encoder_.join();
  }

  void write(PVideoFrame frame, std::vector<uint8_t> audio, const FrameOrigin& origin) override {
    if (failed_) rethrow();
    // An origin without its decoded picture cannot pass through: its RGB32
    // frame is not held here once the module is done with it.
    Rendered f{std::move(frame), std::move(audio), origin ? origin : FrameOrigin{}, {}, false};
    if (make_here_) {
      // Made on this thread and queued for the encoder at once.
      size_t room = 0;
      Item item = make_picture(std::move(f), &room);
      if (!pictures_.push(std::move(item), room)) rethrow();
      return;
    }
    if (static_cast<size_t>(f.frame->GetPitch()) * f.frame->GetHeight() > kOverlapBytes) {
      // A huge picture: one more in flight would cost more memory than the
      // overlap gains, so it is made here.
      f.pass = sink_->prepare(f.frame, f.origin);
      f.origin = {};
      // Made: the module's picture goes now, not once the assembler comes
      // to it (pass.pending keeps it where blocks are left to convert).
      if (f.pass) f.frame = nullptr;
      f.prepared = true;
    }
    if (!frames_.push(std::move(f))) rethrow();
  }

  void finish() override {
    frames_.close();
    if (assembler_.joinable()) assembler_.join();
    if (encoder_.joinable()) encoder_.join();
    rethrow();
    if (stopping()) throw MediaError("interrupted; nothing was written");
    sink_->commit(overwrite_);
  }

  std::string description() const override { return sink_->description(); }
  std::string left_out() const override { return sink_->left_out(); }
  bool takes_audio() const override { return sink_->takes_audio(); }

 private:
  // A frame as the module gave it, or already made into the encoder's picture.
  struct Rendered {
    PVideoFrame frame;
    std::vector<uint8_t> audio;
    FrameOrigin origin;
    PassThrough pass;
    bool prepared;
  };
  // A frame ready to encode.
  struct Item {
    PVideoFrame frame;  // empty when pass holds the picture
    std::vector<uint8_t> audio;
    PassThrough pass;
  };

  bool stopping() const { return abandon_ || (cancel_ && cancel_->load()); }

  // The encoder's picture of a frame, and the room it takes in the encoder's
  // queue.
  Item make_picture(Rendered f, size_t* room) {
    PassThrough pass = f.prepared ? std::move(f.pass) : sink_->prepare(f.frame, f.origin);
    f.origin = {};
    // A frame nothing passes through is converted here too: the encoder's
    // queue then holds its picture, not the module's larger one.
    if (!pass && f.frame) pass = sink_->convert_ahead(f.frame);
    size_t bytes = f.audio.size();
    if (pass) {
      // The picture is made: the module's frame is let go now, unless the
      // encode thread still has blocks of it to convert.
      f.frame = nullptr;
      for (const AVBufferRef* b : pass.picture->buf)
        if (b) bytes += b->size;
      if (pass.pending) bytes += static_cast<size_t>(pass.pending->GetPitch()) * pass.pending->GetHeight();
    } else {
      bytes += static_cast<size_t>(f.frame->GetPitch()) * f.frame->GetHeight();
    }
    *room = std::max(bytes, kEncodeQueueBytes / 6);
    return Item{std::move(f.frame), std::move(f.audio), std::move(pass)};
  }

  void assemble() {
    try {
      // The frame being made keeps its room in its queue, as the picture
      // being encoded does in the next: write() waits with the frame after
      // it, rather than have a third in flight.
      size_t weight = 0;
      while (auto f = frames_.take(&weight)) {
        if (stopping()) break;
        size_t bytes = 0;
        Item item = make_picture(std::move(*f), &bytes);
        f.reset();
        frames_.release(weight);
        if (!pictures_.push(std::move(item), bytes)) break;
      }
    } catch (...) {
      fail(std::current_exception());
    }
    // Whatever ended the work, the encoder finishes what is queued, and a
    // write() waiting for room must wake up.
    pictures_.close();
    frames_.close();
  }

  void encode() {
    try {
      size_t weight = 0;
      while (auto item = pictures_.take(&weight)) {
        if (stopping()) break;
        sink_->encode(item->frame, item->pass, item->audio);
        item.reset();
        pictures_.release(weight);
      }
      if (!stopping() && !failed_) sink_->close([this] { return stopping(); });
    } catch (...) {
      fail(std::current_exception());
    }
    pictures_.close();
    frames_.close();
  }

  void fail(std::exception_ptr error) {
    std::lock_guard lock(error_mutex_);
    if (!failed_) {
      error_ = error;
      failed_ = true;
    }
  }

  void rethrow() {
    if (failed_) {
      std::lock_guard lock(error_mutex_);
      std::rethrow_exception(error_);
    }
    if (stopping()) throw MediaError("interrupted; nothing was written");
  }

  std::unique_ptr<Sink> sink_;
  // On one or two CPUs the module's thread makes the encoder's pictures
  // itself: the picture thread could not run beside it and the decoder and
  // encoder threads, and every frame waiting for it holds three pictures
  // (the module's, the one it was given and the decoded one).
  const bool make_here_;
  bool overwrite_;
  const std::atomic<bool>* cancel_;
  // One frame at a time, the one being made included: each holds the
  // module's picture, the one it was given and the decoded one.
  BoundedQueue<Rendered> frames_{1};
  BoundedQueue<Item> pictures_{kEncodeQueueBytes};
  std::atomic<bool> abandon_{false};
  std::atomic<bool> failed_{false};
  std::mutex error_mutex_;
  std::exception_ptr error_;  // set once, under the mutex
  std::thread assembler_;
  std::thread encoder_;
};

}  // namespace

bool writes_pictures(const std::string& path) { return is_png_name(path); }

std::string display_matrix_dropped_by(const std::string& path) {
  if (writes_pictures(path)) return "PNG pictures";
  const AVOutputFormat* f = av_guess_format(nullptr, path.c_str(), nullptr);
  if (!f) return "";
  // The QuickTime family writes the matrix into its track header; no other
  // muxer here keeps it.
  for (const char* name : {"mov", "mp4", "3gp", "3g2", "ipod", "ismv", "f4v", "psp"})
    if (std::strcmp(f->name, name) == 0) return "";
  return f->name;
}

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

std::unique_ptr<Writer> make_queued_writer(std::unique_ptr<Sink> sink, const WriterOptions& options) {
  return std::make_unique<QueuedWriter>(std::move(sink), options);
}

std::unique_ptr<Writer> Writer::create(const std::string& path, const VideoInfo& vi, int first_frame,
                                       const WriterOptions& options) {
  if (vi.width <= 0 || vi.height <= 0 || vi.fps_numerator <= 0 || vi.fps_denominator <= 0)
    throw MediaError("cannot write '" + path + "': the clip has no picture size or frame rate");
  std::unique_ptr<Sink> sink = writes_pictures(path) ? make_png_sink(path, vi, first_frame, options.alpha)
                                                     : make_container_sink(path, vi, first_frame, options);
  return make_queued_writer(std::move(sink), options);
}

}  // namespace media
