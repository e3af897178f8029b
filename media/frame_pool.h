// RGB32 frames whose buffers go back to a pool when the last handle is
// released, so a long clip reuses a handful of picture buffers instead of
// asking the allocator (and the kernel's page faults) for one per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "filter/host_interface.h"

namespace media {

class FramePool : public std::enable_shared_from_this<FramePool> {
 public:
  // Rows of width * 4 bytes, padded to a multiple of 64 (cache lines, SIMD).
  static std::shared_ptr<FramePool> create(int width, int height);

  // A frame held only by the caller; its content is undefined.
  PVideoFrame get();

  int pitch() const { return pitch_; }
  int height() const { return height_; }

  struct BufferFree {
    void operator()(uint8_t* p) const;
  };
  using Buffer = std::unique_ptr<uint8_t, BufferFree>;
  void give_back(Buffer buffer);

 private:
  FramePool(int width, int height);
  int row_size_;
  int pitch_;
  int height_;
  std::mutex mutex_;
  std::vector<Buffer> free_;
};

}  // namespace media
