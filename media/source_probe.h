// What a file holds before any frame is decoded: its video and audio
// streams, the clip's frame rate, frame and sample counts, and the field
// order. Counts come from the container where it states them exactly,
// otherwise from a counting pass over the packets.
#pragma once

#include <cstdint>
#include <string>

#include "base/frame_timeline.h"
#include "filter/host_interface.h"
#include "media/video_properties.h"

namespace media {

struct SourceProbe {
  int video_stream = -1;
  int audio_stream = -1;     // -1: none
  int64_t audio_origin = 0;  // the first picture's time, in the audio stream's time base
  bool top_field_first = false;
  VideoProperties video_properties;  // what the writer keeps besides the pixels
  // Every frame's time; for a variable-rate stream the clip's rate is the
  // grid's (base/frame_timeline.h) and num_frames still counts the frames.
  base::FrameTimeline timeline;
  // The clip's format: RGB32 at the stream's size, rate and counts; the audio
  // fields stay empty here and are filled by whoever opens the audio.
  VideoInfo vi;
};

// Throws MediaError when the file is missing, is not media, has no video or
// no decodable frames.
SourceProbe probe_source(const std::string& path);

}  // namespace media
