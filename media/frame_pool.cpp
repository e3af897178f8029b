/*
 * Hands out picture frames over 64-byte aligned buffers and recycles those buffers. get() takes a
 * spare buffer or allocates one and wraps it in a frame; the frame's destructor passes it to
 * give_back(), which stores it for a later get(). Both touch the spare list under the mutex, so a
 * frame may be released on another thread.
 */
#include "media/frame_pool.h"

#include <cstdlib>
#include <new>

namespace media {

namespace {

constexpr int kRowAlign = 64;
constexpr size_t kKeepFree = 16;  // more than the decode queue ever holds

class PooledFrame final : public VideoFrame {
 public:
  PooledFrame(std::shared_ptr<FramePool> pool, FramePool::Buffer buffer, int row_size)
      : pool_(std::move(pool)), buffer_(std::move(buffer)), row_size_(row_size) {}
  ~PooledFrame() override { pool_->give_back(std::move(buffer_)); }

  const uint8_t* GetReadPtr() const override { return buffer_.get(); }
  uint8_t* GetWritePtr() override { return buffer_.get(); }
  int GetPitch() const override { return pool_->pitch(); }
  int GetRowSize() const override { return row_size_; }
  int GetHeight() const override { return pool_->height(); }

 private:
  // Shared ownership keeps the pool alive until its last frame has returned its buffer.
  std::shared_ptr<FramePool> pool_;
  FramePool::Buffer buffer_;
  int row_size_;
};

}  // namespace

void FramePool::BufferFree::operator()(uint8_t* p) const { std::free(p); }

std::shared_ptr<FramePool> FramePool::create(int width, int height) {
  return std::shared_ptr<FramePool>(new FramePool(width, height));
}

// A width of 1918 gives rows of 7672 bytes and a pitch of 7680.
FramePool::FramePool(int width, int height)
    : row_size_(width * 4), pitch_((width * 4 + kRowAlign - 1) / kRowAlign * kRowAlign), height_(height) {}

PVideoFrame FramePool::get() {
  Buffer buffer;
  {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      buffer = std::move(free_.back());
      free_.pop_back();
    }
  }
  if (!buffer) {
    // The pitch is a multiple of 64, so the size is too, as aligned_alloc asks.
    size_t bytes = static_cast<size_t>(pitch_) * static_cast<size_t>(height_ > 0 ? height_ : 1);
    buffer.reset(static_cast<uint8_t*>(std::aligned_alloc(kRowAlign, bytes)));
    if (!buffer) throw std::bad_alloc();
  }
  return PVideoFrame(new PooledFrame(shared_from_this(), std::move(buffer), row_size_));
}

void FramePool::give_back(Buffer buffer) {
  std::lock_guard lock(mutex_);
  // With 16 spares held, the buffer is freed on return instead.
  if (free_.size() < kKeepFree) free_.push_back(std::move(buffer));
}

}  // namespace media
