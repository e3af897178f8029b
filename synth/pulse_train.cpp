#include "synth/pulse_train.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

namespace synth {

PulseTrain::PulseTrain(PulseTrainParams params) : p_(std::move(params)) {
  assert(p_.channels >= 0 && p_.channels <= kMaxPulseChannels);
  assert(p_.pulse_us >= p_.ramp_us && p_.ramp_us >= 0.0);
  // Every frame gets the same period whatever its widths, so that sample i
  // can be made without walking the frames before it.
  period_us_ = std::max(p_.frame_us, p_.channels * static_cast<double>(kMaxWidthUs) + p_.min_sync_us);
}

int32_t PulseTrain::width_us(int64_t f, int32_t k) const {
  if (k >= 1 && static_cast<size_t>(k) <= p_.fixed_widths.size()) return p_.fixed_widths[static_cast<size_t>(k - 1)];
  // Each stick sweeps the whole travel at its own pace, so that no two
  // channels move in step and a mix-up of channels shows.
  const double t = frame_start_us(f) * 1e-6;
  const double period = p_.sweep_period_s * (1.0 + 0.25 * (k - 1));
  const double phase = 0.9 * (k - 1);
  const double mid = 0.5 * (kMinWidthUs + kMaxWidthUs);
  const double half = 0.5 * (kMaxWidthUs - kMinWidthUs);
  const double w = mid + half * std::sin(2.0 * std::numbers::pi * t / period + phase);
  return std::clamp(static_cast<int32_t>(std::lround(w)), kMinWidthUs, kMaxWidthUs);
}

double PulseTrain::rising_edge_us(int64_t f, int32_t k) const {
  double a = frame_start_us(f);
  for (int32_t i = 1; i <= k; ++i) a += width_us(f, i);
  return p_.inverted ? a + p_.pulse_us : a;
}

int64_t PulseTrain::decoded_frame(double from_us, double to_us, double sync_us, int32_t max_channels) const {
  if (p_.channels == 0) return -1;
  const int32_t last_k = std::min(p_.channels, max_channels);
  int64_t f = std::max<int64_t>(0, static_cast<int64_t>(std::floor((from_us - p_.start_us) / period_us_)) - 1);
  while (rising_edge_us(f, 0) <= from_us) ++f;
  // The last edge before frame f inside the window, or the window's start.
  double last_edge = from_us;
  if (f > 0) last_edge = std::max(last_edge, rising_edge_us(f - 1, p_.channels));
  for (;; ++f) {
    const double first = rising_edge_us(f, 0);
    if (first >= to_us) return -1;
    if (first - last_edge > sync_us) return rising_edge_us(f, last_k) < to_us ? f : -1;
    last_edge = rising_edge_us(f, p_.channels);
  }
}

double PulseTrain::level_of(double s) const {
  return p_.inverted ? p_.offset + p_.level * (0.5 - s) : p_.offset + p_.level * (s - 0.5);
}

namespace {

// 0 before the ramp, 1 after it, linear across; x is the time from the edge.
double ramp(double x, double r) {
  if (r <= 0.0) return x >= 0.0 ? 1.0 : 0.0;
  return std::clamp(x / r + 0.5, 0.0, 1.0);
}

}  // namespace

void PulseTrain::shape(int64_t first, int32_t rate, std::span<double> out) const {
  std::fill(out.begin(), out.end(), 0.0);
  if (p_.channels == 0 || out.empty()) return;
  assert(rate > 0);
  const int64_t last = first + static_cast<int64_t>(out.size()) - 1;
  const double us_per_sample = 1e6 / rate;
  const double t_first = static_cast<double>(first) * us_per_sample;
  const double t_last = static_cast<double>(last) * us_per_sample;
  const double half = 0.5 * p_.ramp_us;

  // A frame's pulses lie within [start - half, start + period): see the constructor.
  const int64_t f_lo = std::max<int64_t>(0, static_cast<int64_t>(std::floor((t_first - p_.start_us) / period_us_)) - 1);
  const int64_t f_hi = static_cast<int64_t>(std::floor((t_last - p_.start_us + half) / period_us_));
  for (int64_t f = f_lo; f <= f_hi; ++f) {
    double a = frame_start_us(f);
    for (int32_t k = 0; k <= p_.channels; ++k) {
      if (k > 0) a += width_us(f, k);
      const auto i_lo = std::max(first, static_cast<int64_t>(std::ceil((a - half) / us_per_sample)));
      const auto i_hi = std::min(last, static_cast<int64_t>(std::floor((a + p_.pulse_us + half) / us_per_sample)));
      for (int64_t i = i_lo; i <= i_hi; ++i) {
        const double t = static_cast<double>(i) * 1e6 / rate;
        out[static_cast<size_t>(i - first)] = ramp(t - a, p_.ramp_us) - ramp(t - a - p_.pulse_us, p_.ramp_us);
      }
    }
  }
}

}  // namespace synth
