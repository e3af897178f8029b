// Decodes one file's video stream in order and numbers its frames, with a
// seek that lands on a given frame number. Runs on one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/ffmpeg_helpers.h"

namespace media {

class VideoDecoder {
 public:
  // Opens its own demuxer on the file; `stream` is the video stream's index.
  // `ticks`, for a stream whose frames keep no constant rate: every frame's
  // presentation time in the stream's time base, ascending, by which frames
  // are found and numbered after a seek.
  VideoDecoder(const std::string& path, int stream, std::shared_ptr<const std::vector<int64_t>> ticks = nullptr);

  // The next frame in display order and its number; false at the end.
  bool next(AVFrame* frame, int64_t* number);

  // Afterwards next() returns frame `target` (or the first frame after it
  // that exists). Frames before the target are decoded and dropped here.
  void seek(int64_t target, AVFrame* scratch);

  const AVStream* stream() const { return in_.stream; }

 private:
  bool decode(AVFrame* frame);
  void reposition(int64_t ts);
  int64_t number_from_timestamp(const AVFrame* frame) const;

  std::string path_;
  StreamDecoder in_;
  AVRational frame_duration_{};  // seconds per frame
  std::shared_ptr<const std::vector<int64_t>> ticks_;
  int64_t start_pts_ = 0;
  int64_t next_number_ = 0;  // -1: take the next frame's number from its timestamp
  // A frame decoded ahead during a seek, handed out by the next call of next().
  Frame pending_;
  int64_t pending_number_ = -1;
};

}  // namespace media
