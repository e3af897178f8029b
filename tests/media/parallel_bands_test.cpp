#include "media/parallel_bands.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Every line is done exactly once, on even band edges, with two callers
// sharing the pool at once.
TEST(ParallelBands, TwoCallersEachCoverTheirLinesOnce) {
  media::ParallelBands pool(4);
  auto caller = [&](int height, int rounds) {
    for (int r = 0; r < rounds; ++r) {
      std::vector<std::atomic<int>> done(height);
      pool.run(height, [&](int first, int last) {
        EXPECT_TRUE(first % 2 == 0 && first < last && last <= height);
        for (int y = first; y < last; ++y) ++done[y];
      });
      for (int y = 0; y < height; ++y) ASSERT_EQ(done[y], 1) << "line " << y << " of " << height;
    }
  };
  std::thread other(caller, 1081, 200);
  caller(720, 200);
  other.join();
}

// The shared pool is sized by the CPUs the process may use.
TEST(ParallelBands, CpusFollowTheAffinity) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(media::usable_cpus(), CPU_COUNT(&saved));
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(media::usable_cpus(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace
