// Random access to one file's audio stream in the host's layout. Sequential
// reads (and the overlapping windows the filter asks for) are served from a
// cache of decoded samples; a read far ahead or behind the cache seeks.
// Sample 0 is the time of the first video frame; what lies outside the
// stream reads as silence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/ffmpeg_helpers.h"

namespace media {

class AudioReader {
 public:
  // `origin` is the time of sample 0, in the stream's time base.
  AudioReader(const std::string& path, int stream, int64_t origin);

  int sample_type() const { return sample_type_; }
  int channels() const { return channels_; }
  int rate() const { return rate_; }

  void read(void* buffer, int64_t start, int64_t count);

 private:
  bool decode_more();  // receive() and append(); false at the end
  bool receive();      // the next decoded frame into frame_
  void append();       // frame_ into the cache at its position
  void restart(int64_t target);
  int64_t cache_end() const { return cache_start_ + static_cast<int64_t>(cache_.size()) / frame_bytes_; }
  void trim(int64_t keep_from);

  std::string path_;
  StreamDecoder in_;
  Frame frame_;
  int64_t origin_ = 0;
  int sample_type_ = 0;
  int channels_ = 0;
  int rate_ = 0;
  int frame_bytes_ = 1;
  int64_t next_position_ = -1;  // -1: take the next decoded frame's position from its timestamp
  std::vector<uint8_t> cache_;
  int64_t cache_start_ = 0;
  bool cache_valid_ = false;
  bool from_start_ = true;  // the cache began with the stream's first frame
  // The sample the last seek aimed at (0 before any): with nothing decoded
  // since, a read before it needs a seek of its own.
  int64_t seek_target_ = 0;
  // After a seek into the stream the first frame decodes without the frames
  // before it (a lapped codec such as AAC needs them): it is not kept.
  bool drop_first_ = false;
  uint8_t silence_ = 0;
};

}  // namespace media
