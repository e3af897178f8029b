// Every audio stream of a file, counted as ffmpeg's a:N counts them, and a
// reader for any one of them whose sample 0 is the time of the first
// picture, as the source clip's own audio is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/audio_reader.h"

namespace media {

struct AudioStreamInfo {
  int ordinal = 0;  // among the audio streams, from 0
  int index = 0;    // among all the file's streams
  int channels = 0;
  int rate = 0;
  std::string codec;
  // Coded with loss (AAC, MP3, Opus...), as libavcodec describes the codec;
  // false for PCM, FLAC and codecs that can be either.
  bool lossy = false;
  int64_t samples = -1;  // sample frames from the first picture on, when the container says; -1 unknown
  int64_t origin = 0;    // the time of the first picture in the stream's time base: its sample 0
};

// Throws MediaError when the file cannot be read.
std::vector<AudioStreamInfo> list_audio_streams(const std::string& path);

// A stream of list_audio_streams(path). Throws MediaError when the stream
// cannot be decoded.
std::unique_ptr<AudioReader> open_audio_stream(const std::string& path, const AudioStreamInfo& stream);

}  // namespace media
