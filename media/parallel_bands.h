// Runs one job over horizontal bands of a picture and waits for all of
// them: the colour conversions of one frame, which sit on the decode and
// encode threads' critical paths. One pool serves the whole process, sized
// by the CPUs the process may run on (its affinity, not the machine's), so
// the conversions share the cores the decoder and encoder leave idle instead
// of each converter starting threads of its own. The caller works on its own
// bands too, and two callers may run at once. Small pictures, and a process
// held to one or two CPUs, run on the caller's thread alone.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

// The CPUs this process may run on.
int usable_cpus();

class ParallelBands {
 public:
  // The process's pool.
  static ParallelBands& shared();

  // threads: the most bands one call splits into, the caller included.
  explicit ParallelBands(int threads);
  ~ParallelBands();
  ParallelBands(const ParallelBands&) = delete;
  ParallelBands& operator=(const ParallelBands&) = delete;

  // Calls job(first, last) for line ranges covering [0, height); every range
  // but the last starts and ends on an even line, as 4:2:0 chroma needs.
  void run(int height, const std::function<void(int, int)>& job);

  int threads() const { return threads_; }

 private:
  struct Batch;
  struct Task {
    Batch* batch;
    int first, last;
  };
  void work();
  void finish(Task task);

  int threads_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable done_;
  std::deque<Task> tasks_;
  bool quit_ = false;
};

}  // namespace media
