#include "flyby/flyby_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "flyby/pass_finder.h"

namespace flyby {

namespace {

// Residuals this many times the track's own scatter are a curve that is not
// this one: the note changed during the pass, or the air moved.
constexpr double kPoorFitRatio = 3.0;
// The scatter is measured, but never below this share of the note: below it,
// what is left is the tracker's own error near a sharp sweep.
constexpr double kScatterFloor = 2e-4;
// More than this share of the points off the curve, in runs of kStrayRun or
// more, is a note that left it (the fit would rather set them aside).
constexpr double kMaxStrays = 0.02;
constexpr int kStrayRun = 3;
constexpr double kMaxSpeedSpread = 0.1;        // beyond it a pass is poor
constexpr double kMaxSpeedSpreadOfAPass = 0.5;  // beyond it, no pass at all
constexpr double kNearestPass = 1.0;            // metres
constexpr double kLongestReach = 30.0;  // seconds either side of a pass

struct Series {
  std::vector<double> t, hz;
};

// The points of harmonic k over the span whose frequency lies within the
// levels either side of the pass, widened a little: a stray tone elsewhere
// in the spectrum is not the note.
Series harmonic_points(const ToneTrack& track, const PassSpan& span, int k) {
  Series s;
  const double hi = span.before_hz * k * 1.15, lo = span.after_hz * k / 1.15;
  for (size_t i = span.first; i <= span.last; ++i) {
    const Peak& p = track.points[i].harmonic[static_cast<size_t>(k - 1)];
    if (p.hz > 0.0 && p.snr_db >= kToneSnrDb && p.hz >= lo && p.hz <= hi) {
      s.t.push_back(track.points[i].time_s);
      s.hz.push_back(p.hz);
    }
  }
  return s;
}

// The harmonic that is strongest on most of the pass's points.
int strongest_harmonic(const ToneTrack& track, const PassSpan& span) {
  std::array<int, kMaxHarmonic + 1> votes{};
  for (size_t i = span.first; i <= span.last; ++i) {
    const TrackPoint& p = track.points[i];
    if (p.strongest.snr_db >= kToneSnrDb) ++votes[static_cast<size_t>(p.strongest_harmonic)];
  }
  return static_cast<int>(std::max_element(votes.begin() + 1, votes.end()) - votes.begin());
}

bool is_a_pass(const PassFit& f, const PassSpan& span, int k) {
  if (!f.converged || !std::isfinite(f.speed.sigma) || !std::isfinite(f.f0.sigma)) return false;
  if (!(f.speed.sigma < kMaxSpeedSpreadOfAPass * std::abs(f.speed.value))) return false;
  // A fall within a window with no sweep to it fits as a pass a hand's
  // breadth from the microphone: a step in pitch (a throttle closing, a
  // pulse train's comb), not a model flying past.
  if (f.distance.value < kNearestPass) return false;
  return f.f0.value > span.after_hz * k / 1.2 && f.f0.value < span.before_hz * k * 1.2;
}

// A window of `window_s` sees the note over its length: where the curve
// bends within it (near the sweep of a pass) the peak it shows may lie off
// the curve by about as much as the bend; on a straight stretch it does not.
int count_strays(const PassReport& r, double c, double window_s, double scatter) {
  const PassGeometry& g = r.fit.geometry;
  // A noise peak taken for the note now and then is a point on its own; a
  // note that left the curve does so for a run of points.
  int strays = 0, run = 0;
  for (size_t i = 0; i <= r.t.size(); ++i) {
    bool stray = false;
    if (i < r.t.size() && !r.fit.kept[i]) {
      const double at = heard_hz(g, c, r.t[i]);
      const double bend =
          std::abs(heard_hz(g, c, r.t[i] + window_s / 2) + heard_hz(g, c, r.t[i] - window_s / 2) - 2 * at);
      stray = std::abs(at - r.hz[i]) > 5.0 * scatter + bend;
    }
    if (stray) {
      ++run;
    } else {
      if (run >= kStrayRun) strays += run;
      run = 0;
    }
  }
  return strays;
}

void judge(PassReport& r) {
  const PassFit& f = r.fit;
  const double scatter = std::max(f.noise_hz, kScatterFloor * f.geometry.f0_hz);
  if (f.rms_hz > kPoorFitRatio * scatter || r.strays > kMaxStrays * f.points) {
    r.poor = true;
    r.poor_reason = "the note does not follow a steady fly-by: it changed during the pass (throttle) or the sound "
                    "was disturbed (wind)";
  } else if (!(r.speed.sigma <= kMaxSpeedSpread * std::abs(r.speed.value))) {
    r.poor = true;
    r.poor_reason = "too little of the pass was heard clearly for a sure speed";
  }
}

}  // namespace

FlybyAnalysis analyse_flyby(std::span<const float> samples, int rate, double first_time_s, double speed_of_sound) {
  FlybyAnalysis a;
  a.speed_of_sound = speed_of_sound;
  a.track = track_tone(samples, rate, first_time_s);
  const ToneTrack& track = a.track;
  const size_t n = track.points.size();
  if (n == 0) return a;
  std::vector<double> t(n), note(n);
  for (size_t i = 0; i < n; ++i) {
    const TrackPoint& p = track.points[i];
    t[i] = p.time_s;
    note[i] = p.strongest.snr_db >= kToneSnrDb ? p.note_hz : 0.0;
  }
  const double step = static_cast<double>(track.shape.hop) / rate;
  const double correlated = static_cast<double>(track.shape.window) / track.shape.hop;
  const std::vector<PassSpan> spans = find_passes(t, note, step);
  for (size_t j = 0; j < spans.size(); ++j) {
    // Neighbouring passes share the points between them half and half.
    const size_t lo = j == 0 ? 0 : (spans[j - 1].centre + spans[j].centre) / 2 + 1;
    const size_t hi = j + 1 == spans.size() ? n - 1 : (spans[j].centre + spans[j + 1].centre) / 2;
    double reach = std::max(1.5, 4.0 * spans[j].scale_s);
    PassSpan span = extend_pass(spans[j], t, note, reach, lo, hi);
    PassReport r;
    r.harmonic = strongest_harmonic(track, span);
    Series s = harmonic_points(track, span, r.harmonic);
    r.fit = fit_pass(s.t, s.hz, speed_of_sound, correlated);
    // A distant or slow pass takes longer to reach its levels than the
    // finder's spans: widen to what the fit says it needs, once.
    if (r.fit.converged) {
      const PassGeometry& g = r.fit.geometry;
      const double needed = std::min(kLongestReach, 1.0 + 5.0 * g.distance_m / std::max(std::abs(g.speed_ms), 1.0));
      if (needed > 1.2 * reach) {
        reach = needed;
        span = extend_pass(spans[j], t, note, reach, lo, hi);
        Series wider = harmonic_points(track, span, r.harmonic);
        PassFit refit = fit_pass(wider.t, wider.hz, speed_of_sound, correlated);
        if (refit.converged) {
          r.fit = std::move(refit);
          s = std::move(wider);
        }
      }
    }
    // A fall the curve cannot be fitted to at all is not a pass we can say
    // anything of (a stretch of noise, a pulse train's comb, a note that
    // merely steps down): no fit, a speed it cannot pin down, a note at
    // rest outside the levels the pitch fell between, or no sweep at all.
    if (!is_a_pass(r.fit, spans[j], r.harmonic)) continue;
    const double k = r.harmonic;
    r.f0 = {r.fit.f0.value / k, r.fit.f0.sigma / k};
    r.speed = r.fit.speed;
    r.distance = r.fit.distance;
    r.t0 = r.fit.t0;
    r.heard_at_s = r.t0.value + r.distance.value / speed_of_sound;
    r.t = std::move(s.t);
    r.hz = std::move(s.hz);
    r.strays = count_strays(r, speed_of_sound, static_cast<double>(track.shape.window) / rate,
                              std::max(r.fit.rms_hz, kScatterFloor * r.fit.geometry.f0_hz));
    judge(r);
    a.passes.push_back(std::move(r));
  }
  return a;
}

std::optional<size_t> pass_nearest(const FlybyAnalysis& a, double time_s) {
  std::optional<size_t> best;
  for (size_t i = 0; i < a.passes.size(); ++i)
    if (!best || std::abs(a.passes[i].t0.value - time_s) < std::abs(a.passes[*best].t0.value - time_s)) best = i;
  return best;
}

}  // namespace flyby
