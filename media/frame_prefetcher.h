// Decodes a file's video ahead of its reader on a thread of its own and
// converts each picture to RGB32, into a queue bounded by bytes: one frame
// at HD and beyond. A picture is converted only once the queue has room.
//
// Each run of decoding carries a generation number. seek() starts a new run
// at a frame; whatever the old run still queues is recognised by its
// generation and dropped by next(), so the thread never has to be stopped
// and restarted to move.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "filter/host_interface.h"
#include "media/bounded_queue.h"
#include "media/frame_origin.h"

namespace media {

class FramePrefetcher {
 public:
  // One decoded frame, or the end of a run.
  struct Item {
    uint64_t generation = 0;
    int64_t number = 0;  // the frame's number; for the end, the number after the run's last frame
    bool end = false;    // the stream ended (or failed, with error set) before more frames
    bool produced = false;  // for the end: the run delivered at least one frame
    std::exception_ptr error;
    FrameOrigin origin;  // the RGB32 frame and the decoded picture it came from
  };

  // Decodes nothing until the first seek(). Throws MediaError when the
  // decoder cannot open.
  // `ticks`: as VideoDecoder takes them, for a variable-rate stream.
  FramePrefetcher(const std::string& path, int video_stream, int width, int height,
                  std::shared_ptr<const std::vector<int64_t>> ticks = nullptr);
  ~FramePrefetcher();
  FramePrefetcher(const FramePrefetcher&) = delete;
  FramePrefetcher& operator=(const FramePrefetcher&) = delete;

  // Starts a new run whose first frame is `target` (or the first after it
  // that exists).
  void seek(int64_t target);

  // The next item of the current run, waiting for it.
  Item next();

  // Waits for the next item and tells whether next() returns it as a
  // picture of the current run, and its number; false for the run's end, or
  // when older runs' items come first.
  bool next_picture(int64_t* number);

  // The queue's bound in bytes: one frame at 1080p and beyond, with the
  // decoded picture behind it. Items weigh their pictures' bytes, and at
  // least an eighth of the bound, so small pictures queue eight at most. The
  // decoder's own threads already decode ahead, so a longer queue here would
  // cost memory for no speed.
  static constexpr size_t kQueueBytes = size_t{12} << 20;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace media
