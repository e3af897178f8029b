#include "flyby/tone_track.h"

#include <algorithm>
#include <cmath>

namespace flyby {

namespace {

// A fundamental this far below its strongest harmonic still names the note;
// anything weaker is leakage or a codec's noise, not a part of the tone.
constexpr double kWeakestFundamentalDb = 30.0;

// Three bins around bin b: the vertex of a parabola through their logs. For
// the padded Hann window's lobe this is within a few thousandths of a bin.
double interpolated_bin(std::span<const double> power, size_t b) {
  if (b == 0 || b + 1 >= power.size()) return static_cast<double>(b);
  const double tiny = 1e-300;
  const double a = std::log(power[b - 1] + tiny), m = std::log(power[b] + tiny), c = std::log(power[b + 1] + tiny);
  const double den = a - 2.0 * m + c;
  if (!(den < 0.0)) return static_cast<double>(b);
  const double delta = 0.5 * (a - c) / den;
  return static_cast<double>(b) + std::clamp(delta, -0.5, 0.5);
}

double db(double ratio) { return 10.0 * std::log10(std::max(ratio, 1e-30)); }

// The median power of bins lo .. hi - 1, from every fourth: the floor moves
// slowly across the band, and a quarter of the bins keep the cost small.
double noise_floor(std::span<const double> power, size_t lo, size_t hi, std::vector<double>& scratch) {
  scratch.clear();
  for (size_t k = lo; k < hi; k += 4) scratch.push_back(power[k]);
  if (scratch.empty()) return 0.0;
  auto mid = scratch.begin() + static_cast<ptrdiff_t>(scratch.size() / 2);
  std::nth_element(scratch.begin(), mid, scratch.end());
  return *mid;
}

}  // namespace

Peak peak_near(std::span<const double> power, double bin_hz, double hz, double tolerance, double floor) {
  Peak p;
  if (hz <= 0.0) return p;
  const double centre = hz / bin_hz;
  // At least the main lobe's half-width (four padded bins) either side.
  const double reach = std::max(centre * tolerance, 4.0);
  const auto lo = static_cast<size_t>(std::max(1.0, std::floor(centre - reach)));
  const auto hi = static_cast<size_t>(std::min(static_cast<double>(power.size()) - 2.0, std::ceil(centre + reach)));
  if (lo > hi) return p;
  size_t best = lo;
  for (size_t k = lo; k <= hi; ++k)
    if (power[k] > power[best]) best = k;
  if (!(power[best] > power[best - 1] && power[best] >= power[best + 1])) return p;
  p.hz = interpolated_bin(power, best) * bin_hz;
  p.snr_db = floor > 0.0 ? db(power[best] / floor) : 300.0;
  return p;
}

ToneTrack track_tone(std::span<const float> samples, int rate, double first_time_s, const TrackBand& band) {
  ToneTrack track;
  track.shape = spectrum_shape(rate);
  const SpectrumShape& shape = track.shape;
  const int64_t frames = shape.frames(static_cast<int64_t>(samples.size()));
  if (frames <= 0) return track;
  ShortTimeSpectrum spectrum(shape);
  const double bin_hz = shape.bin_hz();
  const double top_hz = std::min(band.max_hz, 0.45 * rate);
  const auto lo = static_cast<size_t>(std::max(2.0, std::ceil(band.min_hz / bin_hz)));
  const auto hi = static_cast<size_t>(std::max(static_cast<double>(lo), std::floor(top_hz / bin_hz)));
  std::vector<double> scratch;
  track.points.reserve(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i) {
    const std::span<const double> power = spectrum.power(samples, i);
    TrackPoint pt;
    pt.time_s = first_time_s + shape.frame_time(i);
    const double floor = noise_floor(power, lo, hi, scratch);
    size_t best = lo;
    for (size_t k = lo; k < hi; ++k)
      if (power[k] > power[best]) best = k;
    if (power[best] > 0.0) {
      pt.strongest.hz = interpolated_bin(power, best) * bin_hz;
      pt.strongest.snr_db = floor > 0.0 ? db(power[best] / floor) : 300.0;
    }
    // The largest k with a tone at 1/k of the strongest peak names the note.
    if (pt.strongest.hz > 0.0) {
      for (int k = kMaxHarmonic; k >= 2; --k) {
        const double sub = pt.strongest.hz / k;
        if (sub < band.min_hz) continue;
        const Peak p = peak_near(power, bin_hz, sub, 0.01, floor);
        if (p.hz > 0.0 && p.snr_db >= kToneSnrDb && p.snr_db >= pt.strongest.snr_db - kWeakestFundamentalDb) {
          pt.strongest_harmonic = k;
          break;
        }
      }
      pt.note_hz = pt.strongest.hz / pt.strongest_harmonic;
      for (int k = 1; k <= kMaxHarmonic; ++k) {
        const double at = pt.note_hz * k;
        if (at > top_hz) break;
        pt.harmonic[static_cast<size_t>(k - 1)] =
            k == pt.strongest_harmonic ? pt.strongest : peak_near(power, bin_hz, at, 0.03, floor);
      }
    }
    track.points.push_back(pt);
  }
  return track;
}

}  // namespace flyby
