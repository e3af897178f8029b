// A counting pass over a file's packets, for containers that do not say how
// many frames and samples they hold. Reads packets only; decodes nothing.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media {

struct StreamCensus {
  int64_t video_frames = 0;
  int64_t audio_samples = 0;  // sample frames
  bool audio_exact = true;    // false when some packet told its length neither by size nor by duration
  // Where the packets really end (the latest pts + duration), in
  // microseconds of the file's clock; INT64_MIN while unknown.
  int64_t video_end_us = INT64_MIN;
  int64_t end_us = INT64_MIN;  // over the video and the audio stream
};

// Sample frames of an audio stream, by decoding all of it.
int64_t count_audio_by_decoding(const std::string& path, int audio_stream);

// Reads `format` from where it stands to its end: a file just opened is
// read from its start, the packets its opening examined included. audio_stream may be -1.
StreamCensus count_streams(AVFormatContext* format, int video_stream, int audio_stream);

}  // namespace media
