#include "flyby/pass_fit.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/NonLinearOptimization>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "base/median.h"

namespace flyby {

namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

constexpr int kParams = 4;  // f0, speed, distance, t0

PassGeometry geometry_of(const VectorXd& x) { return {x[0], x[1], x[2], x[3]}; }

// The residuals of the kept points for Eigen's Levenberg-Marquardt, with a
// central-difference Jacobian: the curve is smooth and cheap.
struct CurveResiduals {
  using Scalar = double;
  std::vector<double> t, hz;
  double c = 0.0;

  int inputs() const { return kParams; }
  int values() const { return static_cast<int>(t.size()); }

  int operator()(const VectorXd& x, VectorXd& f) const {
    // A source at the speed of sound or past it has no such curve.
    const bool possible = std::abs(x[1]) < 0.98 * c && x[0] > 0.0;
    const PassGeometry g = geometry_of(x);
    for (size_t i = 0; i < t.size(); ++i)
      f[static_cast<Eigen::Index>(i)] = possible ? heard_hz(g, c, t[i]) - hz[i] : 1e6;
    return 0;
  }

  int df(const VectorXd& x, MatrixXd& j) const {
    const double steps[kParams] = {1e-6 * std::max(std::abs(x[0]), 1.0), 1e-4, 1e-4 * std::max(std::abs(x[2]), 1.0),
                                   1e-5};
    VectorXd lo(values()), hi(values());
    for (int p = 0; p < kParams; ++p) {
      VectorXd a = x, b = x;
      a[p] -= steps[p];
      b[p] += steps[p];
      (*this)(a, lo);
      (*this)(b, hi);
      j.col(p) = (hi - lo) / (2.0 * steps[p]);
    }
    return 0;
  }
};

struct Solution {
  VectorXd x;
  double rss = 0.0;
  bool ok = false;
};

Solution solve(const CurveResiduals& r, const PassGeometry& start) {
  Solution s;
  s.x = VectorXd(kParams);
  s.x << start.f0_hz, start.speed_ms, start.distance_m, start.t0_s;
  CurveResiduals functor = r;
  Eigen::LevenbergMarquardt<CurveResiduals> lm(functor);
  lm.parameters.maxfev = 2000;
  const auto status = lm.minimize(s.x);
  VectorXd f(r.values());
  r(s.x, f);
  s.rss = f.squaredNorm();
  s.ok = status > 0 && status != Eigen::LevenbergMarquardtSpace::TooManyFunctionEvaluation && std::isfinite(s.rss) &&
         std::abs(s.x[1]) < 0.98 * r.c;
  s.x[2] = std::abs(s.x[2]);
  return s;
}

// The scatter of the points about any smooth curve: second differences
// across a few windows, so that the overlap of neighbours does not hide it;
// the median ignores the few that straddle a sharp sweep.
double track_scatter(std::span<const double> hz, std::span<const double> t, int lag) {
  std::vector<double> d2;
  const double gap = 3.0 * lag * (t.size() > 1 ? (t.back() - t.front()) / static_cast<double>(t.size() - 1) : 0.0);
  for (size_t i = static_cast<size_t>(lag); i + static_cast<size_t>(lag) < hz.size(); ++i) {
    const size_t a = i - static_cast<size_t>(lag), b = i + static_cast<size_t>(lag);
    if (t[b] - t[a] > gap) continue;  // across a hole in the track
    d2.push_back(std::abs(hz[a] - 2.0 * hz[i] + hz[b]));
  }
  // For independent errors of deviation s, a second difference has deviation s·√6.
  return 1.4826 * base::median(d2) / std::sqrt(6.0);
}

}  // namespace

PassGeometry initial_geometry(std::span<const double> t, std::span<const double> hz, double c) {
  assert(t.size() == hz.size() && t.size() >= 8);
  const size_t n = t.size(), edge = std::max<size_t>(3, n / 8);
  const double fa = base::median(std::vector<double>(hz.begin(), hz.begin() + static_cast<ptrdiff_t>(edge)));
  const double fr = base::median(std::vector<double>(hz.end() - static_cast<ptrdiff_t>(edge), hz.end()));
  PassGeometry g;
  g.speed_ms = std::clamp(c * (fa - fr) / (fa + fr), 0.5, 0.9 * c);
  g.f0_hz = 2.0 * fa * fr / (fa + fr);
  // Heard at f0 when the source was closest (cos θ = 0), d / c later.
  double heard = t[n / 2];
  for (size_t i = 0; i < n; ++i)
    if (hz[i] < g.f0_hz) {
      heard = t[i];
      break;
    }
  CurveResiduals r;
  r.t.assign(t.begin(), t.end());
  r.hz.assign(hz.begin(), hz.end());
  r.c = c;
  VectorXd f(r.values()), x(kParams);
  double best = std::numeric_limits<double>::infinity();
  PassGeometry chosen = g;
  for (double d = 0.5; d < 1000.0; d *= 1.5) {
    x << g.f0_hz, g.speed_ms, d, heard - d / c;
    r(x, f);
    if (f.squaredNorm() < best) {
      best = f.squaredNorm();
      chosen = geometry_of(x);
    }
  }
  return chosen;
}

PassFit fit_pass(std::span<const double> t, std::span<const double> hz, double c, double correlated) {
  assert(t.size() == hz.size());
  PassFit fit;
  fit.points = static_cast<int>(t.size());
  fit.kept.assign(t.size(), true);
  if (t.size() < 12) return fit;
  PassGeometry start = initial_geometry(t, hz, c);
  Solution s;
  CurveResiduals r;
  r.c = c;
  // Fit, set aside what lies far off, fit again until nothing more goes.
  for (int round = 0; round < 4; ++round) {
    r.t.clear();
    r.hz.clear();
    for (size_t i = 0; i < t.size(); ++i)
      if (fit.kept[i]) {
        r.t.push_back(t[i]);
        r.hz.push_back(hz[i]);
      }
    if (r.values() < 12) return fit;
    s = solve(r, start);
    if (!s.ok) return fit;
    start = geometry_of(s.x);
    std::vector<double> off;
    for (size_t i = 0; i < t.size(); ++i) off.push_back(std::abs(heard_hz(start, c, t[i]) - hz[i]));
    // The floor keeps a clean synthetic track from shedding points over
    // differences far below any measurement's.
    const double limit = std::max(5.0 * 1.4826 * base::median(off), 1e-4 * start.f0_hz);
    int changed = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      const bool keep = off[i] <= limit;
      changed += keep != fit.kept[i];
      fit.kept[i] = keep;
    }
    if (!changed) break;
  }
  fit.geometry = geometry_of(s.x);
  fit.converged = true;
  const int n = r.values();
  fit.rejected = fit.points - n;
  fit.rms_hz = std::sqrt(s.rss / n);
  fit.noise_hz = track_scatter(r.hz, r.t, static_cast<int>(std::ceil(correlated)));

  // Covariance: σ² (JᵀJ)⁻¹ with σ² from the residuals, widened by the
  // points that share an error.
  MatrixXd j(n, kParams);
  r.df(s.x, j);
  const MatrixXd jtj = j.transpose() * j;
  const double sigma2 = s.rss / std::max(n - kParams, 1) * std::max(correlated, 1.0);
  const Eigen::FullPivLU<MatrixXd> lu(jtj);
  MatrixXd cov = MatrixXd::Constant(kParams, kParams, std::numeric_limits<double>::infinity());
  if (lu.isInvertible()) cov = lu.inverse() * sigma2;
  auto estimate = [&](int p, double value) { return Estimate{value, std::sqrt(std::abs(cov(p, p)))}; };
  fit.f0 = estimate(0, fit.geometry.f0_hz);
  fit.speed = estimate(1, fit.geometry.speed_ms);
  fit.distance = estimate(2, fit.geometry.distance_m);
  fit.t0 = estimate(3, fit.geometry.t0_s);
  return fit;
}

}  // namespace flyby
