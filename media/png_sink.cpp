// PNG pictures, RGB without the fourth byte, each in a file of its own.
#include <cstdio>

#include "media/ffmpeg_helpers.h"
#include "media/image_pattern.h"
#include "media/media_error.h"
#include "media/output_file.h"
#include "media/sinks.h"
#include "media/video_encoder.h"
#include "media/writer.h"

namespace media {

namespace {

// One encoder serves the whole sequence, while each encode() call opens, fills and closes one
// temporary file. The files gather in files_ until commit() renames them together.
class PngSink final : public Sink {
 public:
  PngSink(const std::string& path, const VideoInfo& vi, int first_frame, bool alpha)
      : path_(path), sequence_(has_pattern(path)), next_number_(first_frame) {
    if (const std::string problem = picture_count_problem(path, vi.num_frames); !problem.empty())
      throw MediaError(problem);
    if (sequence_) expand_pattern(path, first_frame);  // a malformed pattern fails before any work
    const AVCodec* png = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!png) throw MediaError("FFmpeg has no PNG encoder");
    WriterOptions plain;
    plain.alpha = alpha;
    encoder_ = std::make_unique<VideoEncoder>(png, vi, false, plain, true);
    description_ = std::string("png ") + av_get_pix_fmt_name(encoder_->context()->pix_fmt);
  }

  // The picture is encoded from the frame alone; the other two arguments are ignored. With a
  // pattern and first_frame 5, successive calls write numbers 5, 6 and 7.
  void encode(const PVideoFrame& frame, PassThrough&, const std::vector<uint8_t>&) override {
    const std::string name = sequence_ ? expand_pattern(path_, next_number_) : path_;
    ++next_number_;
    // Stored before anything can fail, so the temporary file already has an owner that removes it
    // if this call throws.
    files_.emplace_back(name);
    TempOutput& file = files_.back();
    std::FILE* out = std::fopen(file.path().c_str(), "wb");
    if (!out) throw MediaError("cannot write '" + name + "'; check that its folder can be written");
    // The callback only records a short write; the error is raised after the file is closed.
    bool ok = true, wrote = false;
    auto write = [&](AVPacket* p) {
      wrote = true;
      if (std::fwrite(p->data, 1, static_cast<size_t>(p->size), out) != static_cast<size_t>(p->size)) ok = false;
    };
    try {
      encoder_->send(*frame, 0, write);
    } catch (...) {
      std::fclose(out);
      throw;
    }
    // fclose stands first so that it runs even when a write has failed. It also flushes buffered
    // bytes, so a full disk may show only here. No packet at all counts as a failure too.
    if (std::fclose(out) != 0 || !ok || !wrote) throw MediaError("cannot write '" + name + "': the disk may be full");
  }

  // Nothing is left to finish, as each encode() closes its own file.
  void close(const std::function<bool()>&) override {}

  void commit(bool overwrite) override {
    // All pictures or none: a name taken while the sequence was written
    // must not leave the pictures before it behind.
    commit_all(files_, overwrite);
  }

  std::string description() const override { return description_; }

 private:
  std::string path_;
  bool sequence_;
  int next_number_;
  std::unique_ptr<VideoEncoder> encoder_;
  std::string description_;
  // Destroying the sink without a commit removes every file still held here.
  std::vector<TempOutput> files_;
};

}  // namespace

std::unique_ptr<Sink> make_png_sink(const std::string& path, const VideoInfo& vi, int first_frame, bool alpha) {
  return std::make_unique<PngSink>(path, vi, first_frame, alpha);
}

}  // namespace media
