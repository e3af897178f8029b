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

#include "cli/audio_choice.h"
#include "cli/channel_clip.h"
#include "cli/command_errors.h"
#include "cli/interrupt.h"
#include "signal/frame_decodes.h"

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
            std::vector<ChannelFindings>& found, std::vector<int> trains, int threads)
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
  }

  void run() {
    Block current, next;
    if (frames_ <= lead_) return;
    load(current, lead_);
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
    b.span = sig::frames_raw_span(b.first, b.last, reader_->rate(), fps_);
    b.bytes.resize(static_cast<size_t>(b.span.count) * frame_bytes_);
    reader_->read(b.bytes.data(), b.span.start, b.span.count);
  }

  int items(const Block& b) const {
    const int runs = (b.last - b.first + run_) / run_;
    return runs * static_cast<int>(trains_.size());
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

  // Item i: run i / trains of the block, on train channel i % trains.
  void decode_item(const Block& b, int i) {
    const int channel = trains_[static_cast<size_t>(i) % trains_.size()];
    const int first = b.first + i / static_cast<int>(trains_.size()) * run_;
    const int last = std::min(first + run_ - 1, b.last);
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
                                            const media::AudioStreamInfo& stream, int threads) {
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
      if (f.survey.has_train()) trains.push_back(c);
    }
  }
  if (!trains.empty() && vi.num_frames >= 2 && vi.fps_numerator > 0)
    TrainPass(path, vi, stream, found, trains, threads).run();
  return found;
}

}  // namespace cli
