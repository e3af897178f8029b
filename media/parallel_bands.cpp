#include "media/parallel_bands.h"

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

ParallelBands::ParallelBands(int threads) {
  if (threads <= 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 3, 1, 4);
  // The caller's thread takes band 0; the workers take the others.
  for (int i = 1; i < threads; ++i) workers_.emplace_back([this, i] { work(i); });
}

ParallelBands::~ParallelBands() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  start_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void ParallelBands::run(int height, const std::function<void(int, int)>& job) {
  const int wanted = std::min(static_cast<int>(workers_.size()) + 1, height / kMinLinesPerBand);
  if (wanted <= 1) {
    job(0, height);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    height_ = height;
    bands_ = wanted;
    pending_ = wanted - 1;
    ++generation_;
  }
  start_.notify_all();
  auto [first, last] = band(0, wanted, height);
  job(first, last);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return pending_ == 0; });
  job_ = nullptr;
}

void ParallelBands::work(int index) {
  unsigned seen = 0;
  for (;;) {
    const std::function<void(int, int)>* job;
    int height, bands;
    {
      std::unique_lock lock(mutex_);
      start_.wait(lock, [&] { return quit_ || generation_ != seen; });
      if (quit_) return;
      seen = generation_;
      job = job_;
      height = height_;
      bands = bands_;
    }
    if (index < bands) {
      auto [first, last] = band(index, bands, height);
      (*job)(first, last);
      std::lock_guard lock(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }
}

}  // namespace media
