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

// A producer that waits for room before making its item: the wait ends
// when a pop leaves room for that weight (or the queue is empty), and a
// close ends it with false.
TEST(BoundedQueue, WaitForRoomEndsWithRoomOrClose) {
  media::BoundedQueue<int> q(100);
  EXPECT_TRUE(q.wait_for_room(500));  // empty: anything goes in
  ASSERT_TRUE(q.push(1, 60));
  ASSERT_TRUE(q.push(2, 30));
  EXPECT_TRUE(q.wait_for_room(10));  // 90 held: 10 more fills it exactly
  std::atomic<int> stage{0};
  std::thread producer([&] {
    EXPECT_TRUE(q.wait_for_room(50));
    stage = 1;
    ASSERT_TRUE(q.push(3, 50));
    EXPECT_FALSE(q.wait_for_room(50));  // 80 held: waits, then the close ends it
    stage = 2;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(stage, 0);  // 90 held: 50 more would pass the bound
  EXPECT_EQ(q.pop(), 1);
  while (stage < 1) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(stage, 1);
  q.close();
  producer.join();
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(q.pop(), 2);
  EXPECT_EQ(q.pop(), 3);
}

// An item taken with take() keeps its room until release(): a producer
// waits for it even though nothing is queued, and a heavy item waits for a
// queue that holds nothing at all.
TEST(BoundedQueue, TakenItemsKeepTheirRoomUntilReleased) {
  media::BoundedQueue<int> q(100);
  ASSERT_TRUE(q.push(1, 70));
  size_t weight = 0;
  EXPECT_EQ(q.take(&weight), 1);
  EXPECT_EQ(weight, 70u);
  EXPECT_TRUE(q.wait_for_room(30));
  std::atomic<int> stage{0};
  std::thread producer([&] {
    ASSERT_TRUE(q.push(2, 40));  // 70 still held: waits
    stage = 1;
    ASSERT_TRUE(q.push(3, 500));  // waits for nothing held
    stage = 2;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(stage, 0);
  q.release(weight);
  while (stage < 1) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(q.take(&weight), 2);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(stage, 1);  // 2 is taken, not released
  q.release(weight);
  producer.join();
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(q.pop(), 3);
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
