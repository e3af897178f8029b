// The passages of a two-level signal from one level to the other, with
// hysteresis: a passage starts where the signal leaves one level's band and
// ends where it reaches the other's. Leaving a band and coming back to it
// without reaching the other is an excursion, not a passage.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "signal/two_levels.h"

namespace sig {

struct Transition {
  int32_t leave = 0;   // last sample in the band left
  int32_t arrive = 0;  // first sample in the band reached
  bool rising = false;
  double at = 0.0;  // where the passage last crosses the midpoint, in samples
};

struct Excursion {
  int32_t first = 0;  // first and last sample outside the band
  int32_t last = 0;
  bool from_low = false;
  double reach = 0.0;  // furthest point, as a fraction of the swing from low (0) to high (1)
};

struct Passages {
  std::vector<Transition> transitions;
  std::vector<Excursion> excursions;
  bool starts_high = false;  // the level of the first in-band sample
};

// lv must be distinct().
Passages find_passages(std::span<const int32_t> samples, const TwoLevels& lv);

// Passages closer together than the shortest real segment form one cluster;
// only one passage of a cluster with an odd count is real, and none of one
// with an even count (a spike that went all the way and came back).
struct Cluster {
  int32_t first = 0;  // indices into the transitions
  int32_t last = 0;
  int32_t kept = -1;  // the real passage, -1 for none
};

// Clusters of more than one passage only. The kept passage is the one that
// best splits the cluster's samples into the level before and the level after.
std::vector<Cluster> find_clusters(std::span<const int32_t> samples, const TwoLevels& lv,
                                   const std::vector<Transition>& transitions, int32_t rate);

// The real passages: single ones, and the kept one of each odd cluster.
std::vector<Transition> real_transitions(const std::vector<Transition>& transitions,
                                         const std::vector<Cluster>& clusters);

}  // namespace sig
