// The input's audio, data and subtitle streams carried into an output, in
// the input's order, beside the video the writer encodes.
//
// An audio stream is copied packet for packet where the container takes its
// codec and the output holds every frame of the input; otherwise its own
// samples are decoded and encoded as the writer encodes audio, frame by
// frame over the frames written. Data and subtitle streams are copied where
// the container takes them (under a frame range, the packets that fall in
// it), a timecode track as the output's own where it has them; the rest are
// named in left_out().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filter/host_interface.h"
#include "media/ffmpeg_helpers.h"
#include "media/writer.h"

namespace media {

class KeptStreams {
 public:
  // Hands a packet in `time_base` to the muxer for `stream`.
  using Mux = std::function<void(AVPacket*, AVStream*, AVRational time_base)>;

  // Adds the output streams to `output` (before its header is written).
  // `vi` is the output's: its frame rate and the number of frames written,
  // the first of them frame `first_frame` of the input.
  // `video` is the output's video stream: a QuickTime timecode track of the
  // input goes there as its "timecode", from which mov and mp4 write theirs.
  KeptStreams(const KeptInput& input, AVFormatContext* output, AVStream* video, const VideoInfo& vi, int first_frame,
              bool global_header);
  ~KeptStreams();

  bool has_audio() const { return audio_streams_ > 0; }
  // Writes what plays up to the end of the `written`-th output frame.
  void advance(int written, const Mux& mux);
  // Writes the rest and flushes the encoders.
  void finish(int written, const Mux& mux);
  // ", aac copied, pcm_s16le 48000 Hz 2 ch, ..." for the summary; "" when none.
  std::string description() const;
  // One line naming the streams the container cannot hold; "" when none.
  const std::string& left_out() const { return left_out_; }

 private:
  struct Copied;
  struct Encoded;
  void copy_until(int64_t end_us, bool to_the_end, const Mux& mux);
  void encode_frames(int written, const Mux& mux);
  // Where input frame n starts, from the first picture.
  int64_t frame_time_us(int64_t n) const;

  std::string path_;
  VideoInfo vi_;
  int first_frame_;
  std::shared_ptr<const base::FrameTimeline> timeline_;  // variable rate only
  bool cut_;                  // the output holds only some of the input's frames
  int64_t video_start_us_ = 0;  // the input video's first time
  InputFormat copy_input_;    // the demuxer the copied streams are read from
  std::unique_ptr<ContinuousTimestamps> copy_times_;  // its packets' times, made continuous
  Packet pending_;
  bool pending_valid_ = false;
  bool copy_done_ = false;
  std::vector<std::unique_ptr<Copied>> copied_;    // by input stream index, null where not copied
  std::vector<std::unique_ptr<Encoded>> encoded_;  // in the input's order
  int encoded_frames_ = 0;
  int audio_streams_ = 0;
  std::string description_;
  std::string left_out_;
};

}  // namespace media
