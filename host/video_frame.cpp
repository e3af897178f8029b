#include "host/video_frame.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace host {
namespace {

constexpr int kMinAlign = 16;

// A picture buffer: `data` lies `data - base` bytes into the allocation.
struct Block {
  uint8_t* base;
  uint8_t* data;
  size_t bytes, align;
};

// Released picture buffers, kept for the next frame of the same size: a
// stream of new frames then reuses a few warm buffers instead of paying the
// allocator and the kernel's page faults for every one (8 MB at 1080p).
// Frames are released on any thread, so the pool takes a lock.
class BufferPool {
 public:
  Block take(size_t bytes, size_t align) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < free_.size(); ++i) {
      if (free_[i].bytes == bytes && free_[i].align == align) {
        Block b = free_[i];
        cached_ -= bytes;
        free_[i] = free_.back();
        free_.pop_back();
        return b;
      }
    }
    // Buffers start at staggered offsets within a page. Two buffers whose
    // starts lie a few bytes apart modulo 4096 (as equal-sized allocations
    // do) make copying rows from one to the other several times slower on
    // some processors, the loads waiting on stores they only seem to alias.
    Block b;
    b.base = static_cast<uint8_t*>(::operator new(bytes + kStaggerSpan, std::align_val_t(align)));
    b.data = b.base + (align <= kStaggerStep ? next_stagger_ : 0);
    b.bytes = bytes;
    b.align = align;
    next_stagger_ = (next_stagger_ + kStaggerStep) % kStaggerSpan;
    return b;
  }

  void give(const Block& b) {
    {
      std::lock_guard lock(mutex_);
      if (cached_ + b.bytes <= kMaxCachedBytes) {
        free_.push_back(b);
        cached_ += b.bytes;
        return;
      }
    }
    ::operator delete(b.base, std::align_val_t(b.align));
  }

  ~BufferPool() {
    for (const Block& b : free_) ::operator delete(b.base, std::align_val_t(b.align));
  }

 private:
  static constexpr size_t kMaxCachedBytes = size_t{256} << 20;
  static constexpr size_t kStaggerSpan = 4096;
  static constexpr size_t kStaggerStep = 256;
  std::mutex mutex_;
  std::vector<Block> free_;
  size_t cached_ = 0;
  size_t next_stagger_ = 0;
};

BufferPool& buffer_pool() {
  static BufferPool* pool = new BufferPool;  // outlives frames released during exit
  return *pool;
}

// Rows in one block whose start is aligned as the rows are. The content of a
// new frame is undefined, as the host's contract says: every user writes the
// rows it hands on.
class MemoryFrame : public VideoFrame {
 public:
  MemoryFrame(int row_size, int height, int pitch, int align)
      : row_size_(row_size),
        height_(height),
        pitch_(pitch),
        // One row even for an empty frame, so the pointers are never null.
        block_(buffer_pool().take(static_cast<size_t>(pitch) * static_cast<size_t>(height > 0 ? height : 1),
                                  static_cast<size_t>(align))) {}
  ~MemoryFrame() override { buffer_pool().give(block_); }

  const uint8_t* GetReadPtr() const override { return block_.data; }
  uint8_t* GetWritePtr() override { return block_.data; }
  int GetPitch() const override { return pitch_; }
  int GetRowSize() const override { return row_size_; }
  int GetHeight() const override { return height_; }

 private:
  int row_size_, height_, pitch_;
  Block block_;
};

}  // namespace

PVideoFrame new_frame_rows(int row_size, int height, int align) {
  if (row_size < 0 || height < 0) {
    throw AvisynthError("NewVideoFrame: negative frame size " + std::to_string(row_size) + " x " +
                        std::to_string(height));
  }
  if (align < kMinAlign) align = kMinAlign;
  if ((align & (align - 1)) != 0) {
    throw AvisynthError("NewVideoFrame: alignment " + std::to_string(align) + " is not a power of two");
  }
  if (row_size > INT_MAX - align) throw AvisynthError("NewVideoFrame: frame rows too wide");
  int pitch = row_size == 0 ? align : (row_size + align - 1) / align * align;
  return new MemoryFrame(row_size, height, pitch, align);
}

PVideoFrame new_frame(const VideoInfo& vi, int align) {
  // RowSize() multiplies in int; keep it from overflowing.
  if (vi.width < 0 || vi.width > INT_MAX / 4 - 64) {
    throw AvisynthError("NewVideoFrame: bad frame width " + std::to_string(vi.width));
  }
  return new_frame_rows(vi.RowSize(), vi.height, align);
}

PVideoFrame zeroed_frame(const VideoInfo& vi) {
  PVideoFrame f = new_frame(vi);
  std::memset(f->GetWritePtr(), 0, static_cast<size_t>(f->GetPitch()) * static_cast<size_t>(std::max(f->GetHeight(), 1)));
  return f;
}

PVideoFrame copy_frame(const VideoFrame& frame) {
  PVideoFrame copy = new_frame_rows(frame.GetRowSize(), frame.GetHeight());
  const uint8_t* src = frame.GetReadPtr();
  uint8_t* dst = copy->GetWritePtr();
  const size_t row = static_cast<size_t>(frame.GetRowSize());
  for (int y = 0; y < frame.GetHeight(); ++y) {
    std::memcpy(dst + static_cast<ptrdiff_t>(y) * copy->GetPitch(), src + static_cast<ptrdiff_t>(y) * frame.GetPitch(),
                row);
  }
  return copy;
}

}  // namespace host
