// Writes a clip's frames and audio to a media file, a PNG picture or a
// numbered PNG sequence.
//
//   auto writer = media::Writer::create("out.mp4", vi, first_frame, options);
//   for each frame: writer->write(frame, audio_of_that_frame);
//   writer->finish();   // only now does out.mp4 appear
//
// The container follows the name's extension. Video defaults to H.264
// (libx264, CRF 18, preset medium, yuv420p); the pixel format follows the
// encoder and the input (encoder_pixel_format.h); an RGB clip reaches FFV1
// and other RGB-capable codecs without conversion (bgr0 or rgb24; the fourth
// byte of an RGB32 pixel is not alpha). Audio is AAC in mp4, PCM elsewhere: 8-bit
// stays 8-bit where the container takes it, anything else becomes 16-bit.
// A name ending in .png writes pictures: one per frame for a %d pattern,
// numbered by frame number, otherwise the one frame of a one-frame clip.
//
// The encoder's pictures are made, and encoded, on two threads of the
// writer's own behind short queues, while the caller renders the next; on
// one or two CPUs the caller makes them, and one thread encodes. All
// output is written under temporary names and renamed into place by
// finish(); a writer destroyed without finish() leaves nothing behind.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/frame_timeline.h"
#include "filter/host_interface.h"
#include "media/video_properties.h"
#include "media/frame_origin.h"

namespace media {

struct KeptInput {
  // The video's colour, orientation, field order and pixel shape: the output
  // is tagged with them and converted with its matrix and range.
  VideoProperties video;
  // The file whose audio, data and subtitle streams the output keeps, and
  // its frame count (fewer frames written is a cut). Empty: none kept.
  std::string path;
  int frame_count = 0;
  // Each input frame's time, when it keeps no constant rate: frame n of the
  // input is written at its own time, and the kept streams follow those
  // times. Null, or constant: frame n at n / rate.
  std::shared_ptr<const base::FrameTimeline> timeline;

  bool variable_rate() const { return timeline && timeline->variable(); }
};

struct WriterOptions {
  std::string video_codec;            // an FFmpeg encoder name; empty: the default
  std::optional<int> crf;             // the encoder's own scale; libx264 18, libx265 22, VP9 31 when not given
  std::optional<std::string> preset;  // libx264 and libx265: "medium" when not given
  std::string pixel_format;           // an FFmpeg pixel format name; empty: the encoder's default for the input
  bool overwrite = false;             // replace existing files
  bool quiet = false;                 // encoders that log on their own say nothing
  // What the output keeps of the file it was made from. None: a clip of our
  // own (synthetic), which is RGB and has nothing else to keep.
  std::optional<KeptInput> input;
  // Frames carry straight alpha in their fourth byte, and the file keeps it:
  // the encoder follows the extension (alpha_formats.h), others are refused.
  bool alpha = false;
  // Polled between frames; when it turns true the writer stops and finish() fails.
  const std::atomic<bool>* cancel = nullptr;
  // The CPUs the writer lays its threads out for; 0: those the process may
  // use. On one or two, write() makes the encoder's pictures itself.
  int cpus = 0;
};

class Writer {
 public:
  // vi: picture size, frame rate, the number of frames that will be written,
  // and the audio format (none when audio_samples_per_second is 0).
  // first_frame numbers the pictures of a PNG sequence. Throws MediaError.
  static std::unique_ptr<Writer> create(const std::string& path, const VideoInfo& vi, int first_frame,
                                        const WriterOptions& options);
  virtual ~Writer() = default;

  // One RGB32 frame (bottom line first) and the audio that plays with it:
  // whole sample frames of vi's sample type, interleaved. `origin`, when
  // given, is the source picture the frame was made from: wherever the frame
  // still equals it, the decoded samples are written as they are (when the
  // output's pixel format is the input's). The comparison runs here, on the
  // caller's thread.
  virtual void write(PVideoFrame frame, std::vector<uint8_t> audio, const FrameOrigin& origin = {}) = 0;
  // Flushes the encoders, closes the file and renames everything into place.
  virtual void finish() = 0;
  // What is written, e.g. "libx264 yuv420p, aac 44100 Hz 2 ch".
  virtual std::string description() const = 0;
  // What of the input the output cannot hold, as one sentence; "" when nothing.
  virtual std::string left_out() const { return ""; }
  // True when the audio given to write() is written. False when the file
  // keeps the input's own audio, or holds none: the caller then reads none
  // and passes it empty.
  virtual bool takes_audio() const { return true; }
};

// The files that writing frames first..last to `path` makes: the path
// itself, or one name per frame for a PNG pattern. Throws MediaError for a
// malformed pattern.
std::vector<std::string> output_paths(const std::string& path, int first, int last);

// True when FFmpeg knows a pixel format of this name ("yuv420p10le").
bool is_pixel_format_name(const std::string& name);

// True when `path` is written as PNG pictures rather than a media file.
bool writes_pictures(const std::string& path);
// What `path` is written as when it cannot keep a video's display matrix
// ("matroska", "PNG pictures"); empty when it keeps it (mp4, mov and their
// kin), or when nothing can be told from the name.
std::string display_matrix_dropped_by(const std::string& path);

// True when it is a PNG pattern (one file per frame).
bool writes_picture_sequence(const std::string& path);
// What is wrong with writing `count` frames to `path` when it holds a single
// picture (a PNG name without a pattern); empty when it can take them.
std::string picture_count_problem(const std::string& path, int count);

}  // namespace media
