// Video and audio encoded and muxed into one file on the encode thread.
#include <cstring>

#include "media/alpha_formats.h"
#include "media/audio_encoder.h"
#include "media/container_table.h"
#include "media/ffmpeg_helpers.h"
#include "media/kept_streams.h"
#include "media/media_error.h"
#include "media/output_file.h"
#include "media/sinks.h"
#include "media/video_encoder.h"

namespace media {

namespace {

// Also runs when the constructor throws or a render stops early: the file is then closed without a
// trailer. After a complete close() pb is already null and only the context is left to free.
struct OutputCloser {
  void operator()(AVFormatContext* c) const {
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};

// The constructor adds all streams and writes the header, so nothing that shapes the file can be
// set later. After it come encode() for each frame in output order, close() to drain the encoders
// and write the trailer, and commit(), which refuses until close() has run to its end.
class ContainerSink final : public Sink {
 public:
  ContainerSink(const std::string& path, const VideoInfo& vi, int first_frame, const WriterOptions& options)
      : output_(path), first_frame_(first_frame) {
    // For a constant rate timeline_ stays null, and frame_pts() then just counts frames.
    if (options.input && options.input->variable_rate()) timeline_ = options.input->timeline;
    const AVOutputFormat* container = av_guess_format(nullptr, path.c_str(), nullptr);
    if (container && std::strcmp(container->name, "image2") == 0)
      throw MediaError("'" + path + "' names a picture format other than PNG; end it in .png");
    // container_row() gives null for a null container too, so container can be used freely from
    // here on.
    if (!container_row(container))
      throw MediaError("cannot tell the kind of file from the name '" + path + "'; end it in " +
                       container_extensions_text());
    AVFormatContext* raw = nullptr;
    // The muxer is passed in explicitly, so it follows the name the user gave and not the ending
    // of output_.path().
    if (avformat_alloc_output_context2(&raw, container, nullptr, output_.path().c_str()) < 0 || !raw)
      throw MediaError("out of memory for the output");
    format_.reset(raw);
    // Such containers keep the codec's parameter sets in the file header instead of in the
    // packets. The encoders need to know it when they are set up, so the flag goes to each of them
    // and to the kept streams.
    const bool global = container->flags & AVFMT_GLOBALHEADER;

    const char* alpha_encoder = options.alpha ? alpha_encoder_name(path) : nullptr;
    if (options.alpha && !alpha_encoder)
      throw MediaError("'" + path + "' cannot keep the overlay's alpha; write " + alpha_formats_text());
    // With alpha on, the path alone picks the encoder and options.video_codec is not looked at.
    const AVCodec* video =
        alpha_encoder ? avcodec_find_encoder_by_name(alpha_encoder) : find_video_encoder(options.video_codec, container);
    if (!video && alpha_encoder)
      throw MediaError("FFmpeg has no " + std::string(alpha_encoder) + " encoder for '" + path + "'; write " +
                       alpha_formats_text());
    if (!video) {
      if (options.video_codec.empty())
        throw MediaError("no video encoder for the " + std::string(container->name) + " container of '" + path + "'");
      throw MediaError("FFmpeg has no video encoder named '" + options.video_codec +
                       "'; try libx264 or ffv1 (ffmpeg -encoders lists them)");
    }
    if (video->type != AVMEDIA_TYPE_VIDEO)
      throw MediaError("'" + options.video_codec + "' is not a video encoder; try libx264 or ffv1");
    // Asked before the encoder is made, so a mismatch gets a message naming both sides instead of
    // a failure at the header.
    if (!container_takes(container, video->id))
      throw MediaError("the " + std::string(container->name) + " container cannot hold " + video->name +
                       " video; pick another --video-codec or use .mkv");
    video_ = std::make_unique<VideoEncoder>(video, vi, global, options);
    // The first stream added, so video has index 0 in the file.
    video_stream_ = add_stream(video_->context());
    // Apple's players take HEVC only as hvc1, its parameter sets in the header alone.
    if (video->id == AV_CODEC_ID_HEVC && (std::strcmp(container->name, "mp4") == 0 || std::strcmp(container->name, "mov") == 0))
      video_stream_->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    video_stream_->avg_frame_rate = AVRational{vi.fps_numerator, vi.fps_denominator};
    video_stream_->r_frame_rate = video_stream_->avg_frame_rate;
    video_stream_->sample_aspect_ratio = video_->context()->sample_aspect_ratio;
    if (options.input) keep_container_properties(options.input->video);
    description_ = std::string(video->name) + " " + av_get_pix_fmt_name(video_->context()->pix_fmt);

    // The input's own audio, data and subtitle streams, when there is an
    // input: the module's audio is never what is written then.
    if (options.input && !options.input->path.empty()) {
      // Has to come before the clip's audio is considered, because has_audio() decides below
      // whether that audio is encoded at all.
      kept_ = std::make_unique<KeptStreams>(*options.input, format_.get(), video_stream_, vi, first_frame, global);
      description_ += kept_->description();
    }
    if (vi.HasAudio() && vi.nchannels > 0 && !(kept_ && kept_->has_audio())) {
      if (vi.sample_type != SAMPLE_INT8 && vi.sample_type != SAMPLE_INT16 && vi.sample_type != SAMPLE_INT32 &&
          vi.sample_type != SAMPLE_FLOAT)
        throw MediaError("the clip's audio has a sample type no encoder takes");
      const AVCodec* audio = choose_audio_encoder(container, vi.sample_type, vi.audio_samples_per_second);
      if (!audio) throw MediaError("no audio encoder for the " + std::string(container->name) + " container");
      audio_ = std::make_unique<AudioEncoder>(audio, vi, global);
      // Bytes of one sample over all channels, by which encode() turns a byte count into samples:
      // 16-bit stereo has 4, so 4096 bytes are 1024 samples.
      audio_frame_bytes_ = vi.BytesPerAudioSample();
      audio_stream_ = add_stream(audio_->context());
      description_ += std::string(", ") + audio->name + " " + std::to_string(vi.audio_samples_per_second) + " Hz " +
                      std::to_string(vi.nchannels) + " ch";
    }

    // Comes after all the checks above, so a request they refuse never gets as far as opening the
    // output.
    int rc = avio_open(&format_->pb, output_.path().c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) throw MediaError("cannot write '" + path + "': " + av_error_text(rc));
    // The muxer may replace a stream's time_base here, so mux() reads it from the stream for each
    // packet instead of relying on the encoder's.
    rc = avformat_write_header(format_.get(), nullptr);
    if (rc < 0 && !(format_->pb->seekable & AVIO_SEEKABLE_NORMAL))
      throw MediaError("cannot write '" + path + "': it is a pipe or FIFO, and the " + container->name +
                       " container must seek back in its file; write .mkv or .nut there, or write to a file");
    if (rc < 0) throw MediaError("cannot start '" + path + "': " + av_error_text(rc));
  }

  // False as well when the input's own audio is kept, since audio_ is then never made.
  bool takes_audio() const override { return audio_ != nullptr; }

  PassThrough prepare(const PVideoFrame& frame, const FrameOrigin& origin) override {
    return video_->prepare(frame, origin);
  }
  PassThrough convert_ahead(const PVideoFrame& frame) override { return video_->convert_ahead(frame); }

  void encode(const PVideoFrame& frame, PassThrough& pass, const std::vector<uint8_t>& audio) override {
    const PacketSink video = [this](AVPacket* p) { mux(p, video_stream_, video_->context()); };
    // Once this line has run, next_pts_ counts this frame too, which is the number
    // kept_->advance() gets below.
    const int64_t pts = frame_pts(next_pts_++);
    // A filled pass is sent in place of the frame; with an empty one the frame itself goes to the
    // encoder.
    if (pass)
      video_->send(pass, pts, video);
    else
      video_->send(*frame, pts, video);
    if (audio_ && !audio.empty())
      audio_->send(audio.data(), static_cast<int64_t>(audio.size()) / audio_frame_bytes_,
                   [this](AVPacket* p) { mux(p, audio_stream_, audio_->context()); });
    if (kept_) kept_->advance(static_cast<int>(next_pts_), kept_mux());
  }

  // stopping() is asked before the flush and again before the trailer. If it is true either time,
  // closed_ stays false and a later commit() throws.
  void close(const std::function<bool()>& stopping) override {
    if (stopping()) return;
    // Encoders hold frames back, so each is drained before the trailer, after which no packet can
    // be written.
    video_->flush([this](AVPacket* p) { mux(p, video_stream_, video_->context()); });
    if (audio_) audio_->flush([this](AVPacket* p) { mux(p, audio_stream_, audio_->context()); });
    if (kept_) kept_->finish(static_cast<int>(next_pts_), kept_mux());
    if (stopping()) return;
    int rc = av_write_trailer(format_.get());
    if (rc < 0) throw MediaError("cannot finish '" + output_.final_path() + "': " + av_error_text(rc));
    // Closing writes out what is still buffered, so a full disk may show only here; closed_ is set
    // after it for that reason. It also nulls pb, which keeps OutputCloser from closing the file
    // twice.
    rc = avio_closep(&format_->pb);
    if (rc < 0) throw MediaError("cannot finish '" + output_.final_path() + "': " + av_error_text(rc));
    closed_ = true;
  }

  void commit(bool overwrite) override {
    if (!closed_) throw MediaError("'" + output_.final_path() + "' was not finished");
    output_.commit(overwrite);
  }

  std::string description() const override { return description_; }
  std::string left_out() const override { return kept_ ? kept_->left_out() : ""; }

 private:
  // The context must already be set up, as its parameters are copied now. The stream belongs to
  // format_, which frees it, so callers hold a plain pointer.
  AVStream* add_stream(AVCodecContext* context) {
    AVStream* stream = avformat_new_stream(format_.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, context) < 0)
      throw MediaError("out of memory for the output");
    stream->time_base = context->time_base;
    return stream;
  }

  // Rotation on the video stream and the file's creation time, as the input had them.
  void keep_container_properties(const VideoProperties& source) {
    // The side data belongs to the stream once made, and has to be in place before the header is
    // written.
    if (source.display_matrix) {
      uint8_t* data = av_stream_new_side_data(video_stream_, AV_PKT_DATA_DISPLAYMATRIX, sizeof *source.display_matrix);
      if (!data) throw MediaError("out of memory for the output");
      std::memcpy(data, source.display_matrix->data(), sizeof *source.display_matrix);
    }
    if (!source.creation_time.empty())
      av_dict_set(&format_->metadata, "creation_time", source.creation_time.c_str(), 0);
  }

  // An encoder's packets are timed in its context's time base; kept streams pass their own through
  // kept_mux().
  void mux(AVPacket* packet, AVStream* stream, AVCodecContext* context) { mux(packet, stream, context->time_base); }

  KeptStreams::Mux kept_mux() {
    return [this](AVPacket* p, AVStream* stream, AVRational time_base) { mux(p, stream, time_base); };
  }

  // Each packet of the file passes here. A pts of 50 in a 1/25 time base becomes 2000 in a stream
  // of 1/1000, both being 2 seconds.
  void mux(AVPacket* packet, AVStream* stream, AVRational time_base) {
    av_packet_rescale_ts(packet, time_base, stream->time_base);
    packet->stream_index = stream->index;
    // Takes over the packet's data and may hold it until the other streams catch up, so the
    // streams need not be fed in exact time order.
    int rc = av_interleaved_write_frame(format_.get(), packet);
    if (rc < 0) throw MediaError("cannot write '" + output_.final_path() + "': " + av_error_text(rc));
  }

  TempOutput output_;  // destroyed last: the file is closed before it is removed
  // Declared before the encoders and kept_, so it is destroyed after them; kept_ was given a plain
  // pointer to it.
  std::unique_ptr<AVFormatContext, OutputCloser> format_;
  std::unique_ptr<VideoEncoder> video_;
  std::unique_ptr<AudioEncoder> audio_;
  std::unique_ptr<KeptStreams> kept_;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  // The pts of the n-th frame written: n frames at the clip's rate, or the
  // input frame's own time from the first one written.
  int64_t frame_pts(int64_t n) const {
    // With ticks 0, 40, 120, 160 and first_frame_ 1, the frames written get 0, 80 and 120.
    // first_frame_ + n must be an index within the ticks.
    if (!timeline_) return n;
    const auto& ticks = timeline_->ticks();
    return ticks[static_cast<size_t>(first_frame_ + n)] - ticks[static_cast<size_t>(first_frame_)];
  }

  int64_t next_pts_ = 0;  // frames written
  int first_frame_ = 0;
  std::shared_ptr<const base::FrameTimeline> timeline_;
  int64_t audio_frame_bytes_ = 1;
  bool closed_ = false;
  std::string description_;
};

}  // namespace

std::unique_ptr<Sink> make_container_sink(const std::string& path, const VideoInfo& vi, int first_frame,
                                          const WriterOptions& options) {
  return std::make_unique<ContainerSink>(path, vi, first_frame, options);
}

}  // namespace media
