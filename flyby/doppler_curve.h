// The note heard from a source flying a straight line past the listener at a
// steady speed: f(t) = f0 · c / (c − v · cos θ), θ the angle between the path
// and the line to the listener when the sound left the source, t the time it
// arrives. The sound heard at t left at u with t − u = r(u) / c.
#pragma once

namespace flyby {

struct PassGeometry {
  double f0_hz = 0.0;       // the note at rest
  double speed_ms = 0.0;    // along the path, positive: approaching first
  double distance_m = 0.0;  // the closest distance (its sign does not matter)
  double t0_s = 0.0;        // when the source was closest (not when that was heard)
};

// The time the sound heard at t_s left the source; needs |speed| < c.
double emitted_at(const PassGeometry& g, double c, double t_s);
// The frequency heard at t_s.
double heard_hz(const PassGeometry& g, double c, double t_s);

// The speed of sound in air at `celsius`: 331.3 · √(1 + C / 273.15) m/s.
double speed_of_sound_at(double celsius);

}  // namespace flyby
