/*
 * Sorts the input's audio, data and subtitle streams once, in the constructor, into copied,
 * re-encoded or left out, and adds output streams for the first two. After that the writer drives
 * everything with its running count of video frames: advance() encodes the sound of the frames
 * newly written, then copies packets up to the same moment, and finish() does the same for the
 * remainder. Copied packets come from a demuxer opened here, re-encoded sound from a separate
 * AudioReader per stream, so the two paths read the file independently. Both measure time from the
 * input's first picture and hand their packets to the caller's Mux.
 */
#include "media/kept_streams.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/timecode.h>
}

#include "base/audio_span.h"
#include "media/audio_encoder.h"
#include "media/audio_reader.h"
#include "media/container_table.h"
#include "media/media_error.h"

namespace media {

// Packets go to mux in this time base, not in `out->time_base`, which avformat_write_header may
// change.
struct KeptStreams::Copied {
  AVStream* out;
  AVRational time_base;  // the input stream's
  int64_t delay = 0;     // added to its times, in time_base
};

struct KeptStreams::Encoded {
  std::unique_ptr<AudioReader> reader;
  std::unique_ptr<AudioEncoder> encoder;
  AVStream* out;
  // Bytes per unit of AudioSpan::count; the product of the two sizes the buffer.
  int frame_bytes;
  std::vector<uint8_t> buffer;
};

namespace {

constexpr AVRational kMicroseconds{1, 1000000};

// Falls back from the codec's name to its four-character tag, then to fixed words: a data stream
// at index 3 with neither gives "stream 3 (data of unknown kind)".
std::string stream_text(int index, const AVStream* s) {
  const char* type = av_get_media_type_string(s->codecpar->codec_type);
  char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
  const std::string codec = s->codecpar->codec_id != AV_CODEC_ID_NONE ? avcodec_get_name(s->codecpar->codec_id)
                            : s->codecpar->codec_tag ? av_fourcc_make_string(tag, s->codecpar->codec_tag)
                                                     : "of unknown kind";
  return "stream " + std::to_string(index) + " (" + (type ? type : "unknown") + " " + codec + ")";
}

bool holds_timecode_track(const AVOutputFormat* f) {
  return std::strcmp(f->name, "mov") == 0 || std::strcmp(f->name, "mp4") == 0;
}

// The demuxer's name is a list, "matroska,webm", hence the substring test; the muxers are named
// "matroska" and "webm" separately.
bool is_matroska(const char* name) { return std::strstr(name, "matroska") || std::strcmp(name, "webm") == 0; }

// Matroska's reader gives an Opus stream's times less its codec delay, but
// its writer stores them as given: copied from one to the other, the audio
// would move earlier against the pictures by the delay on every pass.
int64_t codec_delay_to_restore(const AVFormatContext* in, const AVOutputFormat* out, const AVStream* s) {
  if (!is_matroska(in->iformat->name) || !is_matroska(out->name) || s->codecpar->initial_padding <= 0 ||
      s->codecpar->sample_rate <= 0)
    return 0;
  // Samples to ticks, rounded to nearest: 312 samples at 48000 Hz are 6.5 ms, which is 7 ticks of
  // 1/1000 s.
  return av_rescale_q(s->codecpar->initial_padding, AVRational{1, s->codecpar->sample_rate}, s->time_base);
}

// The timecode of the first frame written: the input's, moved on by the
// frames that the range leaves out before it. Empty when it cannot be read.
std::string timecode_at(const char* start, int frames, const VideoInfo& vi) {
  // With nothing skipped the text passes through unparsed. Otherwise the frame count is added at
  // the output's rate: "01:00:00:00" moved on by 50 frames at 25 fps becomes "01:00:02:00".
  if (frames == 0) return start;
  AVTimecode tc;
  if (av_timecode_init_from_string(&tc, AVRational{vi.fps_numerator, vi.fps_denominator}, start, nullptr) < 0)
    return "";
  char text[AV_TIMECODE_STR_SIZE];
  return av_timecode_make_string(&tc, text, frames);
}

// Codec parameters and time base are left to the caller, since copied and encoded streams get them
// from different places. The output context owns the stream returned.
AVStream* new_stream(AVFormatContext* output, const AVStream* in) {
  AVStream* out = avformat_new_stream(output, nullptr);
  if (!out) throw MediaError("out of memory for the output");
  av_dict_copy(&out->metadata, in->metadata, 0);  // language, title, handler
  out->disposition = in->disposition;
  return out;
}

}  // namespace

KeptStreams::KeptStreams(const KeptInput& input, AVFormatContext* output, AVStream* video_out, const VideoInfo& vi,
                         int first_frame, bool global_header)
    : path_(input.path), vi_(vi), first_frame_(first_frame) {
  if (input.variable_rate()) timeline_ = input.timeline;
  // Starting later or holding a different number of frames both count: frames 0 to 899 of a
  // 1000-frame input are a cut, although nothing moves in time.
  cut_ = first_frame != 0 || vi.num_frames != input.frame_count;
  copy_input_ = open_input(path_);
  copy_times_ = std::make_unique<ContinuousTimestamps>(copy_input_.get());
  pending_ = make_packet();
  AVFormatContext* in = copy_input_.get();
  const int video = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  int64_t video_start_in_tb = 0;
  // With no video stream, or one without a start time, the origin stays 0 and packet times are
  // measured from the file's own zero.
  if (video >= 0 && in->streams[video]->start_time != AV_NOPTS_VALUE) {
    video_start_in_tb = in->streams[video]->start_time;
    video_start_us_ = av_rescale_q(video_start_in_tb, in->streams[video]->time_base, kMicroseconds);
  }
  copied_.resize(in->nb_streams);
  std::vector<std::string> left_out;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    AVStream* s = in->streams[i];
    const AVMediaType type = s->codecpar->codec_type;
    s->discard = AVDISCARD_ALL;  // until it turns out to be copied
    // Other kinds, the video among them, stay discarded and do not appear in left_out().
    if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_DATA && type != AVMEDIA_TYPE_SUBTITLE) continue;
    const bool takes = container_takes(output->oformat, s->codecpar->codec_id);
    if (type == AVMEDIA_TYPE_AUDIO) ++audio_streams_;
    // Audio packets hold runs of samples that need not begin or end on a picture boundary, so a
    // cut sends audio to the decoding branch even where the container takes its codec.
    if (takes && (type != AVMEDIA_TYPE_AUDIO || !cut_)) {
      AVStream* out = new_stream(output, s);
      if (avcodec_parameters_copy(out->codecpar, s->codecpar) < 0) throw MediaError("out of memory for the output");
      // Has to follow the parameter copy, which brings the input's tag along.
      out->codecpar->codec_tag = 0;  // the output container's own tag for the codec
      out->time_base = s->time_base;
      copied_[i] = std::make_unique<Copied>(Copied{out, s->time_base, codec_delay_to_restore(in, output->oformat, s)});
      s->discard = AVDISCARD_DEFAULT;
      description_ += std::string(", ") + avcodec_get_name(s->codecpar->codec_id);
      if (type == AVMEDIA_TYPE_AUDIO)
        description_ += " " + std::to_string(s->codecpar->sample_rate) + " Hz " +
                        std::to_string(s->codecpar->ch_layout.nb_channels) + " ch";
      description_ += " copied";
    } else if (type == AVMEDIA_TYPE_AUDIO) {
      // Its own samples, decoded, from the time of the first picture on.
      auto e = std::make_unique<Encoded>();
      // The first picture's time in the audio stream's units: 126000 ticks of 1/90000 s (1.4 s)
      // become 67200 ticks of 1/48000 s.
      const int64_t origin = video >= 0 ? av_rescale_q(video_start_in_tb, in->streams[video]->time_base, s->time_base) : 0;
      e->reader = std::make_unique<AudioReader>(path_, static_cast<int>(i), origin);
      // Keeps the output's frame rate but describes this stream's sound; the three audio fields
      // must be set before the encoder is chosen and frame_bytes is computed.
      VideoInfo a = vi;
      a.audio_samples_per_second = e->reader->rate();
      a.nchannels = e->reader->channels();
      a.sample_type = e->reader->sample_type();
      const AVCodec* codec = choose_audio_encoder(output->oformat, a.sample_type, a.audio_samples_per_second);
      if (!codec) throw MediaError("no audio encoder for the " + std::string(output->oformat->name) + " container");
      e->encoder = std::make_unique<AudioEncoder>(codec, a, global_header);
      e->frame_bytes = a.BytesPerAudioSample();
      e->out = new_stream(output, s);
      if (avcodec_parameters_from_context(e->out->codecpar, e->encoder->context()) < 0)
        throw MediaError("out of memory for the output");
      e->out->time_base = e->encoder->context()->time_base;
      description_ += std::string(", ") + codec->name + " " + std::to_string(a.audio_samples_per_second) + " Hz " +
                      std::to_string(a.nchannels) + " ch";
      encoded_.push_back(std::move(e));
    } else if (const AVDictionaryEntry* tc = av_dict_get(s->metadata, "timecode", nullptr, 0);
               tc && s->codecpar->codec_tag == MKTAG('t', 'm', 'c', 'd') && holds_timecode_track(output->oformat) &&
               !timecode_at(tc->value, first_frame, vi).empty()) {
      // The muxer writes the timecode track itself from the video's tag.
      const std::string first = timecode_at(tc->value, first_frame, vi);
      // The condition above has already found this text non-empty; a track whose timecode cannot
      // be read falls through to the streams left out.
      av_dict_set(&video_out->metadata, "timecode", first.c_str(), 0);
      description_ += ", timecode " + first;
    } else {
      left_out.push_back(stream_text(static_cast<int>(i), s));
    }
  }
  if (!left_out.empty()) {
    std::string names;
    // Three names join as "a, b and c".
    for (size_t i = 0; i < left_out.size(); ++i)
      names += (i == 0 ? "" : i + 1 == left_out.size() ? " and " : ", ") + left_out[i];
    left_out_ = "the " + std::string(output->oformat->name) + " container cannot hold " + names + " of '" + path_ +
                "', so " + (left_out.size() == 1 ? "it is" : "they are") + " left out";
  }
  // With nothing to copy, copy_until() never reads from the demuxer.
  if (std::all_of(copied_.begin(), copied_.end(), [](const auto& c) { return !c; })) copy_done_ = true;
}

// Defined here because the unique_ptr members can delete Copied and Encoded only where those types
// are complete.
KeptStreams::~KeptStreams() = default;

std::string KeptStreams::description() const { return description_; }

// n counts input frames, not output frames, and may be one past the range's last, to give its end.
// Frame 100 at 30000/1001 fps starts at 3336667 us.
int64_t KeptStreams::frame_time_us(int64_t n) const {
  if (timeline_) return timeline_->time_us(static_cast<int32_t>(n));
  return av_rescale(n, int64_t{1000000} * vi_.fps_denominator, vi_.fps_numerator);
}

// `written` is a running total, not an increment. With first_frame_ 100 and written 10, input
// frames 100 to 109 are encoded, and copying stops at the start of frame 110.
void KeptStreams::advance(int written, const Mux& mux) {
  encode_frames(written, mux);
  copy_until(frame_time_us(static_cast<int64_t>(first_frame_) + written), false, mux);
}

// The end time of 0 is ignored once to_the_end is set. Flushing comes last because an encoder
// takes no more samples after it.
void KeptStreams::finish(int written, const Mux& mux) {
  encode_frames(written, mux);
  copy_until(0, true, mux);
  for (auto& e : encoded_)
    e->encoder->flush([&](AVPacket* p) { mux(p, e->out, e->encoder->context()->time_base); });
}

// encoded_frames_ carries over between calls, so a repeated total does nothing and a larger one
// resumes where the last call stopped.
void KeptStreams::encode_frames(int written, const Mux& mux) {
  for (; encoded_frames_ < written; ++encoded_frames_) {
    const int64_t n = static_cast<int64_t>(first_frame_) + encoded_frames_;
    for (auto& e : encoded_) {
      // Asked for afresh per frame because the count varies: 48000 Hz at 30000/1001 fps is 1601.6
      // samples a frame, and a variable-rate frame may last longer than its neighbours.
      const base::AudioSpan span =
          timeline_ ? timeline_->audio_span(static_cast<int32_t>(n), e->reader->rate())
                    : base::frame_audio_span(n, e->reader->rate(), vi_.fps_numerator, vi_.fps_denominator);
      if (span.count <= 0) continue;
      e->buffer.resize(static_cast<size_t>(span.count * e->frame_bytes));
      e->reader->read(e->buffer.data(), span.start, span.count);
      e->encoder->send(e->buffer.data(), span.count,
                       [&](AVPacket* p) { mux(p, e->out, e->encoder->context()->time_base); });
    }
  }
}

// Copies packets in file order while they start before `end_us` (from the
// first picture's time), or all of them. Under a cut only the packets that
// start within the frames written go, moved to the output's start.
void KeptStreams::copy_until(int64_t end_us, bool to_the_end, const Mux& mux) {
  // The window is half-open and covers the whole planned range, not just the frames written so
  // far. At 25 fps, first frame 50 and 100 frames give 2000000 up to but excluding 6000000 us.
  const int64_t window_start = frame_time_us(first_frame_);
  const int64_t window_end = frame_time_us(static_cast<int64_t>(first_frame_) + vi_.num_frames);
  while (!copy_done_) {
    AVPacket* p = pending_.get();
    if (!pending_valid_) {
      if (av_read_frame(copy_input_.get(), p) < 0) {
        copy_done_ = true;
        return;
      }
      // Done once, as the packet is read; a packet held over from an earlier call already has its
      // corrected times.
      copy_times_->correct(p);
      pending_valid_ = true;
    }
    // Some demuxers add streams while reading, so an index may lie beyond copied_.
    const Copied* c = p->stream_index >= 0 && p->stream_index < static_cast<int>(copied_.size())
                          ? copied_[static_cast<size_t>(p->stream_index)].get()
                          : nullptr;
    if (!c) {
      av_packet_unref(p);
      pending_valid_ = false;
      continue;
    }
    // Decoding time comes first because it follows file order, while presentation times may jump
    // back and forth. A packet with neither counts as starting at 0.
    const int64_t ts = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
    const int64_t at_us = ts == AV_NOPTS_VALUE ? 0 : av_rescale_q(ts, c->time_base, kMicroseconds) - video_start_us_;
    // The packet stays in pending_, still marked valid, and the next call begins with it; packets
    // behind it in the file wait too.
    if (!to_the_end && at_us >= end_us) return;
    pending_valid_ = false;
    const int64_t shift_us = video_start_us_ + (cut_ ? window_start : 0);
    if (cut_) {
      // The cut is judged by when a packet is presented, unlike the pacing above.
      const int64_t pts = p->pts != AV_NOPTS_VALUE ? p->pts : ts;
      const int64_t pts_us = pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(pts, c->time_base, kMicroseconds) - video_start_us_;
      if (pts_us < window_start || pts_us >= window_end) {
        av_packet_unref(p);
        continue;
      }
    }
    // Taking the delay off the shift adds it to the packet's times. With video starting at 1.4 s
    // and the range 2 s in, a packet at 3.9 s lands at 0.5 s, plus any delay.
    const int64_t shift = av_rescale_q(shift_us, kMicroseconds, c->time_base) - c->delay;
    if (p->pts != AV_NOPTS_VALUE) p->pts -= shift;
    if (p->dts != AV_NOPTS_VALUE) p->dts -= shift;
    // The byte position belonged to the input file; -1 means unknown.
    p->pos = -1;
    // pending_ is reused for the next read without an unref here, so mux has to take over the
    // packet's reference, as av_interleaved_write_frame does.
    mux(p, c->out, c->time_base);
  }
}

}  // namespace media
