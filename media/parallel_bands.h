// Runs one job over horizontal bands of a picture on a few threads of its
// own and waits for all of them: the colour conversions of one frame, which
// sit on the decode and encode threads' critical paths. Small pictures run on
// the caller's thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

class ParallelBands {
 public:
  // threads 0: a few, from the machine's core count.
  explicit ParallelBands(int threads = 0);
  ~ParallelBands();
  ParallelBands(const ParallelBands&) = delete;
  ParallelBands& operator=(const ParallelBands&) = delete;

  // Calls job(first, last) for line ranges covering [0, height); every range
  // but the last starts and ends on an even line, as 4:2:0 chroma needs.
  void run(int height, const std::function<void(int, int)>& job);

 private:
  void work(int index);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  const std::function<void(int, int)>* job_ = nullptr;
  int height_ = 0;
  int bands_ = 1;
  unsigned generation_ = 0;
  int pending_ = 0;
  bool quit_ = false;
};

}  // namespace media
