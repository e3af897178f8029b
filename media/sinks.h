// The encoding back ends behind Writer: each takes frames on the writer's
// encode thread and puts its files in place on commit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filter/host_interface.h"
#include "media/frame_origin.h"
#include "media/pass_through.h"
#include "media/writer.h"

namespace media {

class Sink {
 public:
  virtual ~Sink() = default;
  // Before the frame is queued for encode(), on another thread than
  // encode()'s: the encoder's picture made of the decoded one behind the
  // frame wherever the module changed nothing. Nothing, unless the sink can
  // use it.
  virtual PassThrough prepare(const PVideoFrame&, const FrameOrigin&) { return {}; }
  // On prepare()'s thread, for a frame it made nothing of: the encoder's
  // picture of the whole frame, so the frame itself can go. Nothing, unless
  // the sink can make it there.
  virtual PassThrough convert_ahead(const PVideoFrame&) { return {}; }
  // `frame` is empty when `pass` holds the picture.
  virtual void encode(const PVideoFrame& frame, PassThrough& pass, const std::vector<uint8_t>& audio) = 0;
  // Flushes and closes; `stopping` says the work is being abandoned.
  virtual void close(const std::function<bool()>& stopping) = 0;
  virtual void commit(bool overwrite) = 0;
  virtual std::string description() const = 0;
  virtual std::string left_out() const { return ""; }
  // True when encode() writes the audio it is given; otherwise the caller
  // need not read any.
  virtual bool takes_audio() const { return false; }
};

// A media file through libavformat (container by extension).
// `first_frame` is the input frame the first one written was.
std::unique_ptr<Sink> make_container_sink(const std::string& path, const VideoInfo& vi, int first_frame,
                                          const WriterOptions& options);
// PNG pictures: one file per frame for a pattern, or the one file; RGBA
// with `alpha`, RGB otherwise.
std::unique_ptr<Sink> make_png_sink(const std::string& path, const VideoInfo& vi, int first_frame, bool alpha);

// The writer around a sink: the picture and encode threads and their queues,
// as Writer::create runs the sink it picks.
std::unique_ptr<Writer> make_queued_writer(std::unique_ptr<Sink> sink, const WriterOptions& options);

}  // namespace media
