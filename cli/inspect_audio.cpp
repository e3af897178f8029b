#include "cli/inspect_audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "base/audio_span.h"
#include "cli/audio_choice.h"
#include "cli/channel_clip.h"
#include "cli/command_errors.h"
#include "cli/interrupt.h"
#include "signal/frame_decodes.h"
#include "signal/tone_search.h"

namespace cli {

namespace {

constexpr double kRunSeconds = 1.0;  // of frames a thread decodes at a time: a
                                     // few pieces' overlap is lost per run
// The most a block holds: a run for every worker, unless that is more than
// this (many CPUs, many channels, high rates); then fewer runs a block.
constexpr int64_t kBlockBytes = int64_t{16} << 20;

// The survey reads the same windows of every channel: each is read once, for
// all of them, and kept.
class SurveyWindows {
 public:
  explicit SurveyWindows(std::unique_ptr<media::AudioReader> reader) : reader_(std::move(reader)) {}

  int sample_type() const { return reader_->sample_type(); }

  void read(int channel, int64_t start, std::span<int32_t> out) {
    std::vector<uint8_t>& w = kept_[{start, out.size()}];
    const size_t frame_bytes = static_cast<size_t>(reader_->channels() * bytes_per_sample(reader_->sample_type()));
    if (w.empty() && !out.empty()) {
      w.resize(out.size() * frame_bytes);
      reader_->read(w.data(), start, static_cast<int64_t>(out.size()));
    }
    channel_samples(w.data(), reader_->channels(), channel - 1, reader_->sample_type(), out);
  }

 private:
  std::unique_ptr<media::AudioReader> reader_;
  std::map<std::pair<int64_t, size_t>, std::vector<uint8_t>> kept_;
};

// Peak to peak against the full swing of the samples' scale (16-bit, or
// 8-bit for 8-bit streams). For a train, the swing between its two levels,
// which a lossy codec's overshoot at the edges does not move; for anything
// else, the extremes over the survey's windows.
std::optional<double> level_dbfs(SurveyWindows& windows, int channel, const sig::SurveyPlan& plan,
                                 const sig::ChannelReport& survey) {
  int32_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
  if (survey.has_train()) {
    lo = survey.train.low;
    hi = survey.train.high;
  } else {
    const int64_t len = std::min<int64_t>(std::llround(plan.window_ms * 1e-3 * plan.rate), plan.total_samples);
    if (len <= 0) return std::nullopt;
    std::vector<int32_t> samples(static_cast<size_t>(len));
    for (int32_t k = 0; k < plan.windows; ++k) {
      windows.read(channel, sig::survey_window_start(plan, k), samples);
      const auto [a, b] = std::minmax_element(samples.begin(), samples.end());
      lo = std::min(lo, *a);
      hi = std::max(hi, *b);
    }
  }
  if (hi <= lo) return std::nullopt;
  const double full = windows.sample_type() == SAMPLE_INT8 ? 256.0 : 65536.0;
  return 20.0 * std::log10((hi - lo) / full);
}

// A stretch of the stream as the host lays it out, and the frames it serves.
struct Block {
  int first = 0, last = -1;  // frames
  base::AudioSpan span;      // sample frames held
  std::vector<uint8_t> bytes;
};

class TrainPass {
 public:
  TrainPass(const std::string& path, const VideoInfo& vi, const media::AudioStreamInfo& stream,
            std::vector<ChannelFindings>& found, std::vector<int> trains, int threads, ToneFindings* tone)
      : reader_(media::open_audio_stream(path, stream)),
        found_(found),
        trains_(std::move(trains)),
        fps_{vi.fps_numerator, vi.fps_denominator},
        frames_(vi.num_frames),
        lead_(static_cast<int>(base::pulse_window_lead(stream.rate, vi.fps_numerator, vi.fps_denominator))),
        samples_(stream.samples),
        coding_(stream.lossy ? sig::Coding::lossy : sig::Coding::lossless),
        threads_(std::max(1, threads)) {
    // As many workers as CPUs, beside the reading thread: the conditioning
    // is most of the work, and a worker that waits for a block lends its
    // CPU to the reader (at 2 CPUs 0.71 of the time with one worker).
    workers_ = threads_;
    run_ = std::max(1, static_cast<int>(std::ceil(kRunSeconds * fps_.num / fps_.den)));
    frame_bytes_ = static_cast<size_t>(reader_->channels() * bytes_per_sample(reader_->sample_type()));
    const int64_t run_bytes = static_cast<int64_t>(kRunSeconds * reader_->rate()) * static_cast<int64_t>(frame_bytes_);
    block_runs_ = static_cast<int>(std::clamp<int64_t>(kBlockBytes / std::max<int64_t>(run_bytes, 1), 1, workers_));
    for (int c : trains_) found_[static_cast<size_t>(c - 1)].frames.resize(static_cast<size_t>(std::max(frames_ - lead_, 0)));
    first_ = trains_.empty() ? frames_ : lead_;
    if (tone && tone->channel > 0) {
      tone_ = tone;
      tone_->rate = reader_->rate();
      tone_->eight_bit = reader_->sample_type() == SAMPLE_INT8;
      tone_->samples.clear();
      tone_->samples.reserve(static_cast<size_t>(std::max<int64_t>(stream.samples, 0)));
      // The tone's track is every sample, from frame 0's on.
      first_ = 0;
    }
    slots_ = static_cast<int>(trains_.size());
  }

  void run() {
    Block current, next;
    if (frames_ <= first_ || (slots_ == 0 && !tone_)) return;
    load(current, first_);
    for (;;) {
      if (interrupted()) throw RuntimeFailure("interrupted");
      const bool more = current.last < frames_ - 1;
      if (threads_ == 1) {
        for (int i = 0; i < items(current); ++i) decode_item(current, i);
      } else {
        // The next block is read while this one is decoded.
        Shared shared;
        {
          std::vector<std::jthread> pool;
          for (int i = 0; i < workers_; ++i) pool.emplace_back([&] { work(current, shared); });
          try {
            if (more) load(next, current.last + 1);
          } catch (...) {
            shared.next = std::numeric_limits<int>::max() / 2;  // the workers stop at their next item
            throw;
          }
        }
        if (shared.error) std::rethrow_exception(shared.error);
      }
      if (!more) break;
      if (threads_ == 1)
        load(current, current.last + 1);
      else
        std::swap(current, next);
    }
  }

 private:
  struct Shared {
    std::atomic<int> next{0};
    std::mutex mutex;
    std::exception_ptr error;
  };

  void load(Block& b, int first) {
    b.first = first;
    b.last = std::min(first + run_ * block_runs_ - 1, frames_ - 1);
    b.span = run_span(b.first, b.last);
    b.bytes.resize(static_cast<size_t>(b.span.count) * frame_bytes_);
    reader_->read(b.bytes.data(), b.span.start, b.span.count);
    if (tone_) keep_tone(b);
  }

  // The tone channel's samples the block adds to those kept (blocks overlap,
  // and follow one another without a gap).
  void keep_tone(const Block& b) {
    std::vector<int16_t>& kept = tone_->samples;
    const int64_t have = static_cast<int64_t>(kept.size());
    const int64_t end = b.span.start + b.span.count;
    if (end <= have) return;
    if (b.span.start > have) kept.resize(static_cast<size_t>(b.span.start), 0);
    const int64_t from = std::max(have, b.span.start);
    std::vector<int32_t> samples(static_cast<size_t>(end - from));
    channel_samples(b.bytes.data() + static_cast<size_t>(from - b.span.start) * frame_bytes_, reader_->channels(),
                    tone_->channel - 1, reader_->sample_type(), samples);
    for (int32_t v : samples) kept.push_back(static_cast<int16_t>(v));
  }

  // The samples that frames first..last need: their pulse windows with the
  // conditioning's context, and all their audio for a tone.
  base::AudioSpan run_span(int first, int last) const {
    base::AudioSpan span{0, 0};
    if (!trains_.empty() && last >= lead_)
      span = sig::frames_raw_span(std::max(first, lead_), last, reader_->rate(), fps_);
    if (tone_) {
      const int64_t start = base::frame_audio_start(first, reader_->rate(), fps_.num, fps_.den);
      const int64_t end = base::frame_audio_start(int64_t{last} + 1, reader_->rate(), fps_.num, fps_.den);
      if (span.count == 0) span = {start, end - start};
      const int64_t from = std::min(span.start, start), to = std::max(span.start + span.count, end);
      span = {from, to - from};
    }
    return span;
  }

  int items(const Block& b) const {
    const int runs = (b.last - b.first + run_) / run_;
    return runs * slots_;
  }

  void work(const Block& b, Shared& shared) {
    for (int i; (i = shared.next++) < items(b);) {
      try {
        decode_item(b, i);
      } catch (...) {
        std::lock_guard lock(shared.mutex);
        if (!shared.error) shared.error = std::current_exception();
      }
    }
  }

  // Item i: run i / slots of the block, on train channel i % slots.
  void decode_item(const Block& b, int i) {
    const int slot = i % slots_;
    const int run_first = b.first + i / slots_ * run_;
    const int last = std::min(run_first + run_ - 1, b.last);
    const int channel = trains_[static_cast<size_t>(slot)];
    const int first = std::max(run_first, lead_);
    if (first > last) return;
    // The run's samples of the channel, converted once: the conditioning
    // reads each of them twice or more (its pieces' context overlaps).
    const base::AudioSpan span = sig::frames_raw_span(first, last, reader_->rate(), fps_);
    if (span.start < b.span.start || span.start + span.count > b.span.start + b.span.count)
      throw std::logic_error("inspect: a run's samples fall outside the block's");
    thread_local std::vector<int32_t> samples;
    samples.resize(static_cast<size_t>(span.count));
    channel_samples(b.bytes.data() + static_cast<size_t>(span.start - b.span.start) * frame_bytes_, reader_->channels(),
                    channel - 1, reader_->sample_type(), samples);
    const sig::SampleReader raw = [&](int64_t start, std::span<int32_t> out) {
      if (start < span.start || start + static_cast<int64_t>(out.size()) > span.start + span.count)
        throw std::logic_error("inspect: a conditioning read fell outside the samples held");
      std::copy_n(samples.begin() + (start - span.start), out.size(), out.begin());
    };
    ChannelFindings& f = found_[static_cast<size_t>(channel - 1)];
    sig::decode_frames(
        raw, reader_->rate(), fps_, first, last,
        std::span(f.frames).subspan(static_cast<size_t>(first - lead_), static_cast<size_t>(last - first + 1)),
        &f.survey.train, samples_, coding_);
  }

  std::unique_ptr<media::AudioReader> reader_;
  std::vector<ChannelFindings>& found_;
  std::vector<int> trains_;  // channels from 1
  sig::FrameRate fps_;
  int frames_;
  int lead_;  // the first frame the module analyses
  int first_ = 0;  // the pass's first frame
  int slots_ = 0;  // items a run: the trains
  ToneFindings* tone_ = nullptr;
  int64_t samples_;  // where the audio ends, as the renders' clip says (-1 unknown)
  sig::Coding coding_;
  int threads_;
  int workers_ = 1;
  int run_ = 1;  // frames
  int block_runs_ = 1;
  size_t frame_bytes_ = 1;
};

}  // namespace

std::vector<ChannelFindings> inspect_stream(const std::string& path, const VideoInfo& vi,
                                            const media::AudioStreamInfo& stream, int threads, ToneFindings* tone) {
  std::vector<ChannelFindings> found(static_cast<size_t>(std::max(stream.channels, 0)));
  if (found.empty() || stream.rate <= 0) return found;
  const sig::SurveyPlan plan = survey_plan(stream, vi);
  std::vector<int> trains;
  {
    // Its reader and what it decoded go before the pass starts.
    SurveyWindows windows(media::open_audio_stream(path, stream));
    for (int c = 1; c <= stream.channels; ++c) {
      ChannelFindings& f = found[static_cast<size_t>(c - 1)];
      f.survey = sig::survey_channel(
          [&windows, c](int64_t start, std::span<int32_t> out) { windows.read(c, start, out); }, plan,
          stream.ordinal, c);
      f.level_dbfs = level_dbfs(windows, c, plan, f.survey);
      if (f.survey.has_train()) {
        trains.push_back(c);
      } else if (tone && tone->channel == 0 && f.level_dbfs) {
        const sig::ToneEvidence t = sig::find_tone(
            [&windows, c](int64_t start, std::span<int32_t> out) { windows.read(c, start, out); }, plan);
        if (t.found) {
          tone->channel = c;
          tone->hz = t.hz;
        }
      }
    }
  }
  if ((!trains.empty() || (tone && tone->channel > 0)) && vi.num_frames >= 2 && vi.fps_numerator > 0)
    TrainPass(path, vi, stream, found, trains, threads, tone).run();
  return found;
}

}  // namespace cli
