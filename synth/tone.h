// A sine tone, steady or as heard from a source flying past: the Doppler
// shift a rising-then-falling pitch gives the speed readout something to find.
#pragma once

#include <cstdint>
#include <span>

namespace synth {

constexpr int kMaxHarmonics = 16;
constexpr double kOvertoneRatio = 0.6;

struct ToneParams {
  double frequency_hz = 0.0;  // 0: no tone
  double level = 0.5;         // amplitude, as a fraction of full scale
  // Fly-by: the source passes the listener at this speed (0: steady tone),
  // closest at fly_by_at_s, fly_by_distance_m away.
  double fly_by_speed_ms = 0.0;
  double fly_by_at_s = 5.0;
  double fly_by_distance_m = 30.0;
  // 1: a pure tone; N: overtones 2 .. N as well, each 0.6 of the one below,
  // like a propeller's. The sum peaks at `level`.
  int harmonics = 1;
};

class Tone {
 public:
  explicit Tone(ToneParams params) : p_(params) {}
  const ToneParams& params() const { return p_; }

  // Fraction of full scale for sample frames first .. first + out.size() - 1.
  void fill(int64_t first, int32_t rate, std::span<double> out) const;
  // Time at which the sound heard at t_s left the source.
  double emitted_at(double t_s) const;
  // Frequency heard at t_s (the derivative of the emission time, times the tone).
  double heard_frequency(double t_s) const;
  // The source's speed toward the listener at the moment the sound heard at t_s left it.
  double approach_speed(double t_s) const;

 private:
  ToneParams p_;
};

}  // namespace synth
