#include "media/bounded_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Weights add up to the bound: a push that would pass it waits for a pop,
// and an item heavier than the whole bound still goes into an empty queue.
TEST(BoundedQueue, BoundsTheSummedWeight) {
  media::BoundedQueue<int> q(100);
  ASSERT_TRUE(q.push(1, 60));
  std::atomic<int> pushed{0};
  std::thread producer([&] {
    q.push(2, 50);  // 110 > 100: waits
    pushed = 1;
    q.push(3, 500);  // heavier than the bound: waits for an empty queue
    pushed = 2;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pushed, 0);
  EXPECT_EQ(q.pop(), 1);
  while (pushed < 1) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pushed, 1);
  EXPECT_EQ(q.pop(), 2);
  EXPECT_EQ(q.pop(), 3);
  producer.join();
  EXPECT_EQ(pushed, 2);
}

TEST(BoundedQueue, CloseWakesTheProducerAndDrainsTheConsumer) {
  media::BoundedQueue<int> q(1);
  ASSERT_TRUE(q.push(7));
  std::thread producer([&] { EXPECT_FALSE(q.push(8)); });
  std::this_thread::sleep_for(20ms);
  q.close();
  producer.join();
  EXPECT_EQ(q.pop(), 7);
  EXPECT_FALSE(q.pop().has_value());
}

}  // namespace
