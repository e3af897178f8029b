#include "signal/chain_repair.h"

#include <algorithm>
#include <cmath>

#include "signal/train_shape.h"

namespace sig {

std::vector<size_t> whole_frames(const PulseChain& chain, int32_t per_frame) {
  const auto J = static_cast<size_t>(per_frame);
  std::vector<size_t> frames;
  for (size_t k = 0; k + J <= chain.size(); ++k)
    if (chain[k].place == 0 && chain[k + J - 1].place == per_frame - 1) frames.push_back(k);
  return frames;
}

namespace {

// Frame f's two neighbours, as offsets in `frames`: the frames on both
// sides, or at a stretch's end the two next to it on one side; whole and
// consecutive in the chain. None where it has no such pair.
bool neighbours(const std::vector<size_t>& frames, size_t f, size_t frame_size, ptrdiff_t& da, ptrdiff_t& db) {
  auto whole = [&](ptrdiff_t d) {
    const auto g = static_cast<ptrdiff_t>(f) + d;
    return g >= 0 && g < static_cast<ptrdiff_t>(frames.size()) &&
           frames[static_cast<size_t>(g)] == frames[f] + static_cast<size_t>(d * static_cast<ptrdiff_t>(frame_size));
  };
  if (whole(-1) && whole(1)) {
    da = -1;
    db = 1;
  } else if (whole(1) && whole(2)) {
    da = 1;
    db = 2;
  } else if (whole(-1) && whole(-2)) {
    da = -2;
    db = -1;
  } else {
    return false;
  }
  return true;
}

}  // namespace

void mend_by_neighbours(const std::vector<Candidate>& cands, PulseChain& chain, int32_t per_frame,
                        double samples_per_us) {
  const auto frame_size = static_cast<size_t>(per_frame);
  const double min_spacing = kMinSpacingUs * samples_per_us, max_spacing = kMaxSpacingUs * samples_per_us;
  const double gap = kSyncGapUs * samples_per_us, near = kNeighbourUs * samples_per_us;
  const double far = kMendUs * samples_per_us, slack = kMendSlackUs * samples_per_us;
  const std::vector<size_t> frames = whole_frames(chain, per_frame);
  auto at = [&](size_t k) { return static_cast<double>(cands[static_cast<size_t>(chain[k].candidate)].at); };
  std::vector<double> want(frame_size), reach(frame_size);
  std::vector<char> off(frame_size);
  for (size_t f = 0; f < frames.size(); ++f) {
    ptrdiff_t da = 0, db = 0;
    if (!neighbours(frames, f, frame_size, da, db)) continue;
    const size_t m = frames[f];
    const size_t a = frames[static_cast<size_t>(static_cast<ptrdiff_t>(f) + da)];
    const size_t b = frames[static_cast<size_t>(static_cast<ptrdiff_t>(f) + db)];
    // The first pulse of whatever follows this frame in the chain, if anything does.
    const bool followed = m + frame_size < chain.size();
    const size_t after_frame = m + frame_size;
    for (size_t j = 1; j < frame_size; ++j) {
      const double before = at(a + j) - at(a), after = at(b + j) - at(b);
      want[j] = at(m) + 0.5 * (before + after);
      reach[j] = 0.5 * std::abs(before - after) + slack;
      off[j] = std::abs(before - after) <= near && std::abs(at(m + j) - want[j]) > far;
    }
    // Neighbours that are off themselves are judged where they belong, so
    // that two misplaced pulses in a row are both mended.
    auto place = [&](size_t j) { return j == 0 || !off[j] ? at(m + j) : want[j]; };
    const PulseChain kept(chain.begin() + static_cast<std::ptrdiff_t>(m),
                          chain.begin() + static_cast<std::ptrdiff_t>(m + frame_size));
    for (size_t j = 1; j < frame_size; ++j) {
      if (!off[j]) continue;
      const double prev = place(j - 1);
      const double next = j + 1 < frame_size ? place(j + 1) : followed ? at(after_frame) : 1e300;
      int32_t best = -1;
      for (int32_t i = 0; i < static_cast<int32_t>(cands.size()); ++i) {
        const double t = cands[static_cast<size_t>(i)].at;
        if (std::abs(t - want[j]) > reach[j] || t - prev < min_spacing || t - prev > max_spacing) continue;
        if (j + 1 < frame_size ? (next - t < min_spacing || next - t > max_spacing) : next - t <= gap) continue;
        if (best < 0 || cands[static_cast<size_t>(i)].score > cands[static_cast<size_t>(best)].score) best = i;
      }
      if (best >= 0) chain[m + j].candidate = best;
    }
    // The frame as mended must keep its spacings (one pulse mended and its
    // misplaced neighbour not could leave two on one place): else as it was.
    bool keeps = !followed || at(after_frame) - at(m + frame_size - 1) > gap;
    for (size_t j = 1; j < frame_size && keeps; ++j)
      keeps = at(m + j) - at(m + j - 1) >= min_spacing && at(m + j) - at(m + j - 1) <= max_spacing;
    if (!keeps) std::copy(kept.begin(), kept.end(), chain.begin() + static_cast<std::ptrdiff_t>(m));
  }
}

void median_of_neighbours(const PulseChain& chain, std::vector<double>& starts, int32_t per_frame) {
  const auto frame_size = static_cast<size_t>(per_frame);
  if (frame_size < 2) return;
  const std::vector<size_t> frames = whole_frames(chain, per_frame);
  const std::vector<double> was = starts;
  for (size_t f = 1; f + 1 < frames.size(); ++f) {
    const size_t a = frames[f - 1], m = frames[f], b = frames[f + 1];
    if (m != a + frame_size || b != m + frame_size) continue;
    for (size_t j = 1; j < frame_size; ++j) {
      double w[3] = {was[a + j] - was[a + j - 1], was[m + j] - was[m + j - 1], was[b + j] - was[b + j - 1]};
      std::sort(w, w + 3);
      starts[m + j] = starts[m + j - 1] + w[1];
    }
  }
}

}  // namespace sig
