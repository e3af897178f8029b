// Arbitrary samples the whole way the command takes them: the survey of the
// channel, the conditioned reader with the train the survey found, and the
// frame-by-frame decode (decode_frames, which the decoded-frames line,
// inspect and telemetry use). Invariants: every frame reads as the module
// reads it (each frame's window of the conditioned signal, as 16-bit
// samples, through the decoder with one table for the whole clip); a run
// split in two reads as one pass; every count lies in -2..10.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/audio_span.h"
#include "base/window_samples.h"
#include "fuzz_input.h"
#include "signal/channel_survey.h"
#include "signal/conditioned_reader.h"
#include "signal/frame_decodes.h"
#include "signal/frame_outcomes.h"
#include "telemetry/channel_table.h"
#include "telemetry/pulse_decoder.h"

namespace {

constexpr sig::FrameRate kRates[] = {{25, 1}, {30000, 1001}, {30, 1}, {24, 1}, {50, 1}, {60, 1}, {120, 1}, {240, 1}};
constexpr int32_t kMaxFrames = 120;

bool same(const sig::FrameDecode& a, const sig::FrameDecode& b) {
  if (a.channel_count != b.channel_count) return false;
  for (int32_t k = 1; k <= std::max(0, a.channel_count); ++k)
    if (a.value[static_cast<size_t>(k)] != b.value[static_cast<size_t>(k)]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.take<uint8_t>();
  const int32_t rate = in.in_range(4000, 96000);
  const sig::FrameRate fps = kRates[in.take<uint8_t>() % std::size(kRates)];
  const uint8_t split = in.take<uint8_t>();
  std::vector<int32_t> samples(in.rest_size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    int16_t v;
    std::memcpy(&v, in.rest() + 2 * i, 2);
    samples[i] = v;
  }
  const auto n = static_cast<int64_t>(samples.size());
  const sig::SampleReader raw = [&samples, n](int64_t start, std::span<int32_t> o) {
    for (size_t i = 0; i < o.size(); ++i) {
      const int64_t k = start + static_cast<int64_t>(i);
      o[i] = k >= 0 && k < n ? samples[static_cast<size_t>(k)] : 0;
    }
  };
  const sig::Coding coding = (flags & 1) != 0 ? sig::Coding::lossy : sig::Coding::lossless;

  sig::SurveyPlan plan;
  plan.total_samples = n;
  plan.rate = rate;
  const sig::ChannelReport report = sig::survey_channel(raw, plan, 0, 1);
  const sig::TrainEvidence* known = report.has_train() ? &report.train : nullptr;

  // The frames the clip holds, from the window's lead on.
  const int64_t spf = base::samples_per_frame(rate, fps.num, fps.den);
  const auto lead = static_cast<int32_t>(base::pulse_window_lead(rate, fps.num, fps.den));
  const auto frames = static_cast<int32_t>(std::min<int64_t>(spf > 0 ? n / spf + 1 : 1, kMaxFrames));
  const int32_t first = std::max(lead, 1), last = frames - 1;
  if (last < first) return 0;
  std::vector<sig::FrameDecode> decoded(static_cast<size_t>(last - first + 1));
  sig::decode_frames(raw, rate, fps, first, last, decoded, known, n, coding);

  // The module: the conditioned channel as its clip's audio, one table.
  sig::ConditionedReader conditioned(raw, rate, known, n, coding);
  telemetry::ChannelTable table = telemetry::initial_channel_table();
  std::vector<int32_t> window;
  std::vector<uint8_t> bytes;
  for (int32_t f = first; f <= last; ++f) {
    const base::AudioSpan span = base::pulse_window_span(f, rate, fps.num, fps.den);
    window.assign(static_cast<size_t>(span.count), 0);
    conditioned.read(span.start, window);
    bytes.resize(window.size() * 2);
    for (size_t i = 0; i < window.size(); ++i) {
      if (window[i] < INT16_MIN || window[i] > INT16_MAX)
        fuzz::fail("conditioned sample " + std::to_string(window[i]) + " outside 16 bits");
      const auto s = static_cast<int16_t>(window[i]);
      std::memcpy(&bytes[2 * i], &s, 2);
    }
    const base::WindowSamples view{bytes.data(), static_cast<int32_t>(window.size()), 2, 0, true};
    telemetry::decode_pulse_train(view, rate, table);
    const sig::FrameDecode module = sig::frame_decode(table);
    const sig::FrameDecode& ours = decoded[static_cast<size_t>(f - first)];
    if (module.channel_count < -2 || module.channel_count > telemetry::kMaxDecodedChannels)
      fuzz::fail("channel_count " + std::to_string(module.channel_count) + " outside -2..10");
    if (!same(module, ours))
      fuzz::fail("frame " + std::to_string(f) + ": decode_frames read " + std::to_string(ours.channel_count) +
                 " channels, the module " + std::to_string(module.channel_count));
  }

  // Cut into two runs, each from its own reader: the same readings.
  const int32_t cut = first + split % (last - first + 1);
  std::vector<sig::FrameDecode> runs(decoded.size());
  sig::decode_frames(raw, rate, fps, first, cut, std::span(runs).first(static_cast<size_t>(cut - first + 1)), known, n,
                     coding);
  if (cut < last)
    sig::decode_frames(raw, rate, fps, cut + 1, last, std::span(runs).subspan(static_cast<size_t>(cut - first + 1)),
                       known, n, coding);
  for (size_t i = 0; i < runs.size(); ++i)
    if (!same(runs[i], decoded[i]))
      fuzz::fail("frame " + std::to_string(first + static_cast<int32_t>(i)) + " reads differently in a run from " +
                 std::to_string(cut + 1));
  return 0;
}
