#include "flyby/tone_track.h"

#include <algorithm>
#include <cmath>

namespace flyby {

namespace {

// A fundamental this far below its strongest harmonic still names the note;
// anything weaker is leakage or a codec's noise, not a part of the tone.
constexpr double kWeakestFundamentalDb = 30.0;
// The floor is measured over bands a third of an octave wide (and at least
// this many bins): wind and handling noise rise steeply toward the low end,
// and a tone is judged against the noise around it, not the spectrum's.
constexpr size_t kFloorBandBins = 32;
constexpr double kFloorBandRatio = 1.26;
constexpr size_t kFloorSamples = 40;  // bins a band's median is taken of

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

// floor[k] for bins lo .. hi - 1: the median power of k's band, from an
// even sample of its bins.
void noise_floor(std::span<const double> power, size_t lo, size_t hi, std::vector<double>& floor,
                 std::vector<double>& scratch) {
  floor.assign(power.size(), 0.0);
  for (size_t start = lo; start < hi;) {
    size_t end = std::max(start + kFloorBandBins, static_cast<size_t>(std::ceil(start * kFloorBandRatio)));
    if (end + kFloorBandBins / 2 > hi) end = hi;  // no sliver of a band at the top
    const size_t stride = std::max<size_t>(1, (end - start) / kFloorSamples);
    scratch.clear();
    for (size_t k = start; k < end; k += stride) scratch.push_back(power[k]);
    auto mid = scratch.begin() + static_cast<ptrdiff_t>(scratch.size() / 2);
    std::nth_element(scratch.begin(), mid, scratch.end());
    std::fill(floor.begin() + static_cast<ptrdiff_t>(start), floor.begin() + static_cast<ptrdiff_t>(end), *mid);
    start = end;
  }
}

double snr_of(double power, double floor) { return floor > 0.0 ? db(power / floor) : 300.0; }

// The peak nearest `hz` within `tolerance` (a fraction of hz, at least the
// main lobe's half-width of four padded bins either side).
Peak peak_near(std::span<const double> power, std::span<const double> floor, double bin_hz, double hz,
               double tolerance, size_t lo, size_t hi) {
  Peak p;
  if (hz <= 0.0) return p;
  const double centre = hz / bin_hz;
  const double reach = std::max(centre * tolerance, 4.0);
  const auto first = static_cast<size_t>(std::max(static_cast<double>(lo), std::floor(centre - reach)));
  const auto last = static_cast<size_t>(std::min(static_cast<double>(hi) - 1.0, std::ceil(centre + reach)));
  if (first > last || first == 0 || last + 1 >= power.size()) return p;
  size_t best = first;
  for (size_t k = first; k <= last; ++k)
    if (power[k] > power[best]) best = k;
  if (!(power[best] > power[best - 1] && power[best] >= power[best + 1])) return p;
  p.hz = interpolated_bin(power, best) * bin_hz;
  p.snr_db = snr_of(power[best], floor[best]);
  p.power_db = db(power[best]);
  return p;
}

}  // namespace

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
  const auto hi = static_cast<size_t>(std::max(static_cast<double>(lo) + 1.0, std::floor(top_hz / bin_hz)));
  std::vector<double> floor, scratch;
  track.points.reserve(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i) {
    const std::span<const double> power = spectrum.power(samples, i);
    TrackPoint pt;
    pt.time_s = first_time_s + shape.frame_time(i);
    noise_floor(power, lo, hi, floor, scratch);
    // The strongest by power: over its own floor it would be wherever a
    // codec's cut-off leaves the floor near nothing.
    size_t best = lo;
    for (size_t k = lo; k < hi; ++k)
      if (power[k] > power[best]) best = k;
    if (power[best] > 0.0 && best > 0 && best + 1 < power.size()) {
      pt.strongest.hz = interpolated_bin(power, best) * bin_hz;
      pt.strongest.snr_db = snr_of(power[best], floor[best]);
      pt.strongest.power_db = db(power[best]);
    }
    // The largest k with a tone at 1/k of the strongest peak names the note.
    if (pt.strongest.hz > 0.0) {
      for (int k = kMaxHarmonic; k >= 2; --k) {
        const double sub = pt.strongest.hz / k;
        if (sub < band.min_hz) continue;
        const Peak p = peak_near(power, floor, bin_hz, sub, 0.01, lo, hi);
        if (p.hz > 0.0 && p.snr_db >= kToneSnrDb && p.power_db >= pt.strongest.power_db - kWeakestFundamentalDb) {
          pt.strongest_harmonic = k;
          break;
        }
      }
      pt.note_hz = pt.strongest.hz / pt.strongest_harmonic;
      for (int k = 1; k <= kMaxHarmonic; ++k) {
        const double at = pt.note_hz * k;
        if (at > top_hz) break;
        pt.harmonic[static_cast<size_t>(k - 1)] =
            k == pt.strongest_harmonic ? pt.strongest : peak_near(power, floor, bin_hz, at, 0.03, lo, hi);
      }
    }
    track.points.push_back(pt);
  }
  return track;
}

}  // namespace flyby
