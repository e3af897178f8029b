// Which audio belongs to which video frame. Frame n's audio starts at sample
// frame n * rate * fps_den / fps_num, truncated toward zero, and runs up to
// where frame n + 1's starts; "samples per frame" is rate * fps_den / fps_num,
// truncated, the length the audio window is measured in. Every layer that
// slices audio by frame (the filter's window, the writer's audio, the
// synthetic clips' length) asks here, so they cannot drift apart.
//
// Rates and frame numbers are the host's 32-bit values, widened: no
// intermediate overflows 64 bits, and the results are those of the plain
// formula wherever its products fit.
#pragma once

#include <cstdint>

#include "base/pulse_train_limits.h"

namespace base {

// rate * fps_den / fps_num; fps_num must be positive.
constexpr int64_t samples_per_frame(int64_t rate, int64_t fps_num, int64_t fps_den) {
  return rate * fps_den / fps_num;
}

// First sample frame of frame n (n may be negative, as a window reaching
// before the clip's start does). The quotient is taken as
// q / num * den + (q % num) * den / num with q = n * rate, which truncates
// exactly as q * den / num would.
constexpr int64_t frame_audio_start(int64_t n, int64_t rate, int64_t fps_num, int64_t fps_den) {
  const int64_t q = n * rate;
  return q / fps_num * fps_den + q % fps_num * fps_den / fps_num;
}

// Sample frames [start, start + count) of frame n.
struct AudioSpan {
  int64_t start = 0;
  int64_t count = 0;
};

constexpr AudioSpan frame_audio_span(int64_t n, int64_t rate, int64_t fps_num, int64_t fps_den) {
  const int64_t start = frame_audio_start(n, rate, fps_num, fps_den);
  return {start, frame_audio_start(n + 1, rate, fps_num, fps_den) - start};
}

// The pulse modes' audio window of frame n: whole frames up to and including
// frame n, from where frame n - lead starts. It must hold a sync gap and one
// complete pulse frame wherever it starts. The longest pulse frame the decoder
// takes is eleven rising edges at most 3 ms apart (ten channels; a wider
// spacing is a gap) after a gap of just over 3 ms: 33 ms. Two of those, wherever
// the window starts, hold the rest of one pulse frame, a gap and a whole
// frame; two samples more take in the sample past the gap's 3 ms and the one
// at the last edge. The frame before and the frame itself (lead 1) are enough
// up to about 30 fps; above, the lead grows by whole frames until they are.
constexpr int64_t kLongestPulseFrameNs = (kMaxDecodedChannels + 1) * kSyncGapNs;

constexpr int64_t pulse_window_min_samples(int64_t rate) {
  return (2 * kLongestPulseFrameNs * rate + 999'999'999) / 1'000'000'000 + 2;
}

constexpr int64_t pulse_window_lead(int64_t rate, int64_t fps_num, int64_t fps_den) {
  const int64_t spf = samples_per_frame(rate, fps_num, fps_den);
  if (spf <= 0) return 1;
  const int64_t frames = (pulse_window_min_samples(rate) + spf - 1) / spf;
  return frames > 2 ? frames - 1 : 1;
}

constexpr AudioSpan pulse_window_span(int64_t n, int64_t rate, int64_t fps_num, int64_t fps_den) {
  const int64_t lead = pulse_window_lead(rate, fps_num, fps_den);
  return {frame_audio_start(n - lead, rate, fps_num, fps_den), (lead + 1) * samples_per_frame(rate, fps_num, fps_den)};
}

// A request for sample frames [start, start + count) of a clip that holds
// frames [0, held): `before` frames of silence, then `inside` frames of held
// audio from `first` on, then `after` frames of silence. The three add up to
// count (0 when count is not positive).
struct PaddedRead {
  int64_t before = 0;
  int64_t first = 0;
  int64_t inside = 0;
  int64_t after = 0;
};

constexpr PaddedRead padded_read(int64_t start, int64_t count, int64_t held) {
  if (count <= 0) return {};
  if (held < 0) held = 0;
  const int64_t before = start >= 0 ? 0 : start <= -count ? count : -start;
  const int64_t first = start + before;
  const int64_t rest = count - before;
  const int64_t inside = rest > 0 && first < held ? (rest < held - first ? rest : held - first) : 0;
  return {before, first, inside, rest - inside};
}

// The pulse decoder times a window in signed 32-bit nanoseconds from its
// start: a window of more than 2147483647 ns (about 2.15 s; the pulse window
// at frame rates below about 1 fps) cannot be timed, and is refused.
constexpr int64_t kMaxWindowNs = 2147483647;
constexpr bool past_window_clock(int64_t samples, int64_t rate) {
  // Three seconds or more first: the product below then stays inside 64 bits.
  return samples >= 3 * rate || samples * 1000000000 / rate > kMaxWindowNs;
}

}  // namespace base
