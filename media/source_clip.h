// A clip that reads any file FFmpeg can read: video as RGB32 frames (bottom
// line first), audio in its own sample type where the host has one.
//
//   PClip clip = media::SourceClip::open("flight.mkv");   // throws MediaError
//
// Frames are decoded ahead on a thread of their own (FramePrefetcher), so
// sequential reading overlaps decoding with the caller's work; a request
// that jumps back or far ahead seeks. GetFrame, GetAudio and the rest are
// called from one thread, as a host does.
#pragma once

#include <memory>
#include <string>

#include "base/frame_timeline.h"
#include "filter/host_interface.h"
#include "media/frame_origin.h"
#include "media/video_properties.h"

namespace media {

class SourceClip : public IClip {
 public:
  // Throws MediaError when the file is missing, is not media or has no video.
  static Handle<SourceClip> open(const std::string& path);
  ~SourceClip() override;

  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override;
  bool GetParity(int n) override;
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override;
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

  // The number of frames that really decoded, once the decoder met the end of
  // the stream before the frame count (a truncated file); -1 while no such
  // end is known. Frames past it repeat the last picture.
  int decoded_frame_count() const;

  // Frame n's RGB32 picture and the decoded picture behind it, while n is the
  // frame handed out last; empty otherwise.
  FrameOrigin origin(int n) const;

  const std::string& path() const { return path_; }
  // Each frame's time, and the constant-rate grid the module's clip keeps
  // (the clip's own rate, here, for a variable-rate stream).
  const base::FrameTimeline& timeline() const { return timeline_; }
  // The video stream's colour tags, orientation, field order, pixel shape
  // and the file's creation time, for the writer to keep. Where the container
  // says progressive or nothing, the first call decodes the first picture
  // for its field order; a reader of the audio alone never pays for it.
  const VideoProperties& properties() const;

 private:
  struct Impl;
  SourceClip(std::string path, std::unique_ptr<Impl> impl, const VideoInfo& vi);

  std::string path_;
  std::unique_ptr<Impl> impl_;
  VideoInfo vi_;
  base::FrameTimeline timeline_;
  mutable VideoProperties properties_;
  mutable bool field_order_known_ = false;
  int video_stream_ = -1;
};

}  // namespace media
