#include "flyby/pass_finder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/median.h"

namespace flyby {

namespace {

constexpr double kScales[] = {0.5, 1.0, 2.0, 4.0};  // seconds either side
constexpr double kNeighbourLog = 0.03;                // about 3 % in pitch

// The median of ln(pitch) over points lo .. hi - 1 that have a tone (NaN
// where none), and how widely they spread about it; false when fewer than
// a third have one.
bool side(const std::vector<double>& logs, size_t lo, size_t hi, std::vector<double>& scratch, double& centre,
          double& spread) {
  scratch.clear();
  for (size_t i = lo; i < hi; ++i)
    if (!std::isnan(logs[i])) scratch.push_back(logs[i]);
  if (scratch.size() * 3 < hi - lo || scratch.size() < 3) return false;
  centre = base::kth_smallest(scratch, scratch.size() / 2);
  for (double& v : scratch) v = std::abs(v - centre);
  spread = base::kth_smallest(scratch, scratch.size() / 2);
  return true;
}

struct Candidate {
  size_t at;
  double drop, scale_s, before, after;
};

}  // namespace

std::vector<PassSpan> find_passes(std::span<const double> t, std::span<const double> hz, double step_s) {
  const size_t n = hz.size();
  std::vector<Candidate> best(n, Candidate{0, 0.0, 0.0, 0.0, 0.0});
  std::vector<double> scratch, logs(n);
  for (size_t i = 0; i < n; ++i) logs[i] = hz[i] > 0.0 ? std::log(hz[i]) : std::nan("");
  // A noise peak taken for a tone lands anywhere; the note lands near its
  // neighbours. Points that agree with none of the four around them go.
  std::vector<double> agreed(n, std::nan(""));
  for (size_t i = 0; i < n; ++i) {
    if (std::isnan(logs[i])) continue;
    int near = 0;
    for (size_t j = i >= 2 ? i - 2 : 0; j <= i + 2 && j < n; ++j)
      if (j != i && std::abs(logs[j] - logs[i]) < kNeighbourLog) ++near;
    if (near >= 1) agreed[i] = logs[i];
  }
  logs.swap(agreed);
  for (size_t i = 0; i < n; ++i) {
    best[i].at = i;
    double top = 0.0;
    Candidate by_scale[std::size(kScales)]{};
    for (size_t s = 0; s < std::size(kScales); ++s) {
      const auto w = static_cast<size_t>(std::lround(kScales[s] / step_s));
      if (w < 3 || i < w || i + w >= n) continue;
      double lb, sb, la, sa;
      if (!side(logs, i - w, i, scratch, lb, sb) || !side(logs, i + 1, i + 1 + w, scratch, la, sa)) continue;
      const double drop = lb - la;
      // Each side must hold one level, more or less: a track that wanders
      // as widely as it falls is noise, not a pass.
      if (drop < kMinDrop || sb > drop / 2 || sa > drop / 2) continue;
      by_scale[s] = {i, drop, kScales[s], std::exp(lb), std::exp(la)};
      top = std::max(top, drop);
    }
    for (const Candidate& c : by_scale)
      if (c.drop >= 0.8 * top && c.drop > 0.0) {
        best[i] = c;
        break;
      }
  }
  // The strongest falls first; a weaker one within the span of a stronger is part of it.
  std::vector<Candidate> order;
  for (const Candidate& c : best)
    if (c.drop >= kMinDrop) order.push_back(c);
  std::sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) { return a.drop > b.drop; });
  std::vector<Candidate> chosen;
  for (const Candidate& c : order) {
    bool apart = true;
    for (const Candidate& k : chosen)
      if (std::abs(t[c.at] - t[k.at]) < std::max({c.scale_s, k.scale_s, 1.0}) * 1.5) apart = false;
    if (apart) chosen.push_back(c);
  }
  std::sort(chosen.begin(), chosen.end(), [](const Candidate& a, const Candidate& b) { return a.at < b.at; });
  std::vector<PassSpan> passes;
  for (const Candidate& c : chosen) {
    PassSpan p;
    p.centre = c.at;
    p.drop = c.drop;
    p.scale_s = c.scale_s;
    p.before_hz = c.before;
    p.after_hz = c.after;
    passes.push_back(p);
  }
  return passes;
}

namespace {

// The median of the tone's pitch over points i - 2 .. i + 2 that have one; 0
// when none has.
double smoothed(std::span<const double> hz, size_t i) {
  std::vector<double> v;
  v.reserve(5);
  for (size_t j = i >= 2 ? i - 2 : 0; j <= i + 2 && j < hz.size(); ++j)
    if (hz[j] > 0.0) v.push_back(hz[j]);
  return base::median(std::move(v));
}

}  // namespace

PassSpan extend_pass(PassSpan pass, std::span<const double> t, std::span<const double> hz, double reach_s, size_t lo,
                     size_t hi) {
  const double from = t[pass.centre] - reach_s, to = t[pass.centre] + reach_s;
  // Once below the middle of the fall, a pitch back above it is another
  // event (the next pass coming in, a throttle opening wide); once above it
  // before the fall, a pitch below it is the end of an earlier one.
  const double middle = std::sqrt(pass.before_hz * pass.after_hz);
  size_t first = pass.centre, last = pass.centre;
  bool past = false;
  while (last < hi && t[last + 1] <= to) {
    const double f = smoothed(hz, last + 1);
    if (f > 0.0 && f < middle) past = true;
    if (past && f > middle) break;
    ++last;
  }
  past = false;
  while (first > lo && t[first - 1] >= from) {
    const double f = smoothed(hz, first - 1);
    if (f > middle) past = true;
    if (past && f > 0.0 && f < middle) break;
    --first;
  }
  while (first < pass.centre && !(hz[first] > 0.0)) ++first;
  while (last > pass.centre && !(hz[last] > 0.0)) --last;
  pass.first = first;
  pass.last = last;
  return pass;
}

}  // namespace flyby
