// A queue between one producer thread and one consumer thread, bounded by
// the summed weight of its items (a count by default, or their bytes). An
// item always goes into a queue that holds nothing, so one heavier than the
// bound still passes, one at a time. A consumer that takes an item with
// take() instead of pop() keeps its weight counted until release(): the
// item it works on still holds its room. close() wakes both sides: the
// producer's push then fails and the consumer drains what is left before
// pop reports the end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace media {

template <class T>
class BoundedQueue {
 public:
  explicit BoundedQueue(size_t capacity) : capacity_(capacity ? capacity : 1) {}

  // False when the queue was closed; the item is then dropped.
  bool push(T item, size_t weight = 1) {
    std::unique_lock lock(mutex_);
    space_.wait(lock, [&] { return closed_ || held_ == 0 || held_ + weight <= capacity_; });
    if (closed_) return false;
    items_.emplace_back(std::move(item), weight);
    held_ += weight;
    filled_.notify_one();
    return true;
  }

  // Waits until an item of this weight would go in without waiting, so a
  // producer can hold off making an item until there is room for it. True
  // when there is room (only this producer adds, so it stays); false once
  // the queue is closed.
  bool wait_for_room(size_t weight) {
    std::unique_lock lock(mutex_);
    space_.wait(lock, [&] { return closed_ || held_ == 0 || held_ + weight <= capacity_; });
    return !closed_;
  }

  // Empty once the queue is closed and drained.
  std::optional<T> pop() {
    std::unique_lock lock(mutex_);
    filled_.wait(lock, [&] { return closed_ || !items_.empty(); });
    if (items_.empty()) return std::nullopt;
    T item = std::move(items_.front().first);
    held_ -= items_.front().second;
    items_.pop_front();
    space_.notify_one();
    return item;
  }

  // Waits for an item, as pop() does, and shows it to look(item) in place,
  // leaving it queued; false once the queue is closed and drained. Only the
  // consumer takes items, so the one shown is the one pop() returns next.
  template <class Look>
  bool peek(Look&& look) {
    std::unique_lock lock(mutex_);
    filled_.wait(lock, [&] { return closed_ || !items_.empty(); });
    if (items_.empty()) return false;
    look(static_cast<const T&>(items_.front().first));
    return true;
  }

  // Like pop(), but the item's weight stays counted until release(weight).
  std::optional<T> take(size_t* weight) {
    std::unique_lock lock(mutex_);
    filled_.wait(lock, [&] { return closed_ || !items_.empty(); });
    if (items_.empty()) return std::nullopt;
    T item = std::move(items_.front().first);
    *weight = items_.front().second;
    items_.pop_front();
    return item;
  }

  // The room of an item taken with take() is free again.
  void release(size_t weight) {
    std::lock_guard lock(mutex_);
    held_ -= weight;
    space_.notify_one();
  }

  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    space_.notify_all();
    filled_.notify_all();
  }

 private:
  const size_t capacity_;
  std::mutex mutex_;
  std::condition_variable space_;
  std::condition_variable filled_;
  std::deque<std::pair<T, size_t>> items_;
  size_t held_ = 0;
  bool closed_ = false;
};

}  // namespace media
