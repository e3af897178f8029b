#include "media/parallel_bands.h"

#include <sched.h>

#include <algorithm>

namespace media {

namespace {

constexpr int kMinLinesPerBand = 64;

// Band b of n over height lines, on even boundaries.
std::pair<int, int> band(int b, int n, int height) {
  auto edge = [&](int k) { return k == n ? height : (height * k / n) & ~1; };
  return {edge(b), edge(b + 1)};
}

}  // namespace

struct ParallelBands::Batch {
  const std::function<void(int, int)>* job;
  int pending;  // guarded by the pool's mutex
};

int usable_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

ParallelBands& ParallelBands::shared() {
  // A third of the CPUs, four bands at most: the rest belong to the decoder
  // and the encoder, whose own threads scale with the CPUs.
  static ParallelBands* pool = new ParallelBands(std::clamp(usable_cpus() / 3, 1, 4));  // outlives every user at exit
  return *pool;
}

ParallelBands::ParallelBands(int threads) : threads_(std::max(1, threads)) {
  for (int i = 1; i < threads_; ++i) workers_.emplace_back([this] { work(); });
}

ParallelBands::~ParallelBands() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  queued_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void ParallelBands::run(int height, const std::function<void(int, int)>& job) {
  const int bands = std::min(threads_, height / kMinLinesPerBand);
  if (bands <= 1) {
    job(0, height);
    return;
  }
  Batch batch{&job, bands - 1};
  {
    std::lock_guard lock(mutex_);
    for (int b = 1; b < bands; ++b) {
      auto [first, last] = band(b, bands, height);
      tasks_.push_back(Task{&batch, first, last});
    }
  }
  queued_.notify_all();
  auto [first, last] = band(0, bands, height);
  job(first, last);
  // Help with what is still queued, then wait for the bands others took.
  std::unique_lock lock(mutex_);
  while (batch.pending > 0) {
    if (!tasks_.empty()) {
      Task task = tasks_.front();
      tasks_.pop_front();
      lock.unlock();
      finish(task);
      lock.lock();
    } else {
      done_.wait(lock);
    }
  }
}

void ParallelBands::finish(Task task) {
  (*task.batch->job)(task.first, task.last);
  std::lock_guard lock(mutex_);
  if (--task.batch->pending == 0) done_.notify_all();
}

void ParallelBands::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return quit_ || !tasks_.empty(); });
      if (quit_) return;
      task = tasks_.front();
      tasks_.pop_front();
    }
    finish(task);
  }
}

}  // namespace media
