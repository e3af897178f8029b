// The level measurement's order statistics: the samples sorted as std::sort
// sorts them, and the k-th smallest deviation from a level as sorting the
// deviations gives it, over the shapes of data the conditioning sees and
// the edges of int32.
#include "signal/sample_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace {

struct Case {
  const char* what;
  std::vector<int32_t> v;
};

std::vector<Case> cases() {
  std::mt19937 rng(7);
  auto uniform = [&](size_t n, int32_t lo, int32_t hi) {
    std::uniform_int_distribution<int32_t> d(lo, hi);
    std::vector<int32_t> v(n);
    for (int32_t& x : v) x = d(rng);
    return v;
  };
  std::vector<int32_t> train = uniform(3000, -8200, -8000);
  for (size_t i = 0; i < train.size(); i += 3) train[i] += 16384;  // a train's two levels
  return {
      {"one sample", {-5}},
      {"all equal", std::vector<int32_t>(100, 1234)},
      {"two values", {3, -3, 3, 3, -3, 3, -3, -3, 3}},
      {"16-bit noise", uniform(5760, -32768, 32767)},
      {"a narrow band", uniform(777, 100, 140)},
      {"a train's two levels", train},
      {"a spread of exactly 16 bits", uniform(500, -32768, -32768 + 0xFFFF)},
      {"a spread just over 16 bits", uniform(500, -32768, -32768 + 0x10000)},
      {"24-bit", uniform(2000, -(1 << 23), 1 << 23)},
      {"the whole int32 range", {INT32_MIN, INT32_MAX, 0, -1, 1, INT32_MIN, INT32_MAX - 1}},
      {"wide and random", uniform(3001, INT32_MIN, INT32_MAX)},
  };
}

TEST(SampleOrder, SortsAsStdSort) {
  for (const Case& c : cases()) {
    std::vector<int32_t> want = c.v, got;
    std::sort(want.begin(), want.end());
    sig::sort_samples(c.v, got);
    EXPECT_EQ(got, want) << c.what;
  }
}

TEST(SampleOrder, KthDeviationIsTheSortedDeviations) {
  for (const Case& c : cases()) {
    std::vector<int32_t> sorted = c.v;
    std::sort(sorted.begin(), sorted.end());
    for (const int32_t level : {sorted.front(), sorted[sorted.size() / 2], sorted.back(), int32_t{0}, int32_t{117}}) {
      std::vector<int64_t> d;
      for (const int32_t x : sorted) d.push_back(std::llabs(static_cast<int64_t>(x) - level));
      std::sort(d.begin(), d.end());
      const size_t step = std::max<size_t>(1, d.size() / 31);
      for (size_t k = 0; k < d.size(); k += step)
        EXPECT_EQ(sig::kth_deviation(sorted, level, k), d[k]) << c.what << ", level " << level << ", k " << k;
      EXPECT_EQ(sig::kth_deviation(sorted, level, d.size() - 1), d.back()) << c.what << ", level " << level;
    }
  }
}

// SampleOrder gives the ranks, counts and deviations the sorted samples
// give, whether it counts them (a small spread beside their count) or sorts
// them, and one object reused from case to case (wide after narrow and back)
// keeps nothing of the case before.
TEST(SampleOrder, AnswersAsTheSortedSamples) {
  const std::vector<Case> all = cases();
  std::vector<const Case*> order;
  for (const Case& c : all) order.push_back(&c);
  for (auto it = all.rbegin(); it != all.rend(); ++it) order.push_back(&*it);
  sig::SampleOrder so;
  for (const Case* c : order) {
    std::vector<int32_t> sorted = c->v;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    so.assign(c->v);
    ASSERT_EQ(so.size(), n) << c->what;
    EXPECT_EQ(so.min(), sorted.front()) << c->what;
    EXPECT_EQ(so.max(), sorted.back()) << c->what;
    const size_t step = std::max<size_t>(1, n / 97);
    for (size_t r = 0; r < n; r += step) EXPECT_EQ(so.value(r), sorted[r]) << c->what << ", rank " << r;
    EXPECT_EQ(so.value(n - 1), sorted.back()) << c->what;
    std::vector<int64_t> probes = {int64_t{INT32_MIN} - 1, int64_t{INT32_MAX} + 1, int64_t{sorted.front()} - 1,
                                   sorted.back(), int64_t{sorted.back()} + 1, 0};
    for (size_t r = 0; r < n; r += step) probes.insert(probes.end(), {sorted[r], int64_t{sorted[r]} + 1});
    for (const int64_t v : probes) {
      const auto want = static_cast<size_t>(
          std::upper_bound(sorted.begin(), sorted.end(), v, [](int64_t a, int32_t x) { return a < x; }) -
          sorted.begin());
      EXPECT_EQ(so.at_most(v), want) << c->what << ", v " << v;
    }
    // Deviations over the whole, the lower third and the rest.
    for (const auto& [from, to] : {std::pair<size_t, size_t>{0, n}, {0, std::max<size_t>(1, n / 3)}, {n / 3, n}}) {
      if (from >= to) continue;
      const std::span<const int32_t> side = std::span(sorted).subspan(from, to - from);
      for (const int32_t level : {side.front(), side[side.size() / 2], side.back(), int32_t{0}}) {
        std::vector<int64_t> d;
        for (const int32_t x : side) d.push_back(std::llabs(static_cast<int64_t>(x) - level));
        std::sort(d.begin(), d.end());
        for (size_t k = 0; k < d.size(); k += std::max<size_t>(1, d.size() / 13))
          EXPECT_EQ(so.kth_deviation(from, to, level, k), d[k])
              << c->what << ", ranks " << from << ".." << to << ", level " << level << ", k " << k;
      }
    }
  }
}

}  // namespace
