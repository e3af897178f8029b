#include "host/video_frame.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace host {
namespace {

constexpr int kMinAlign = 16;

// Rows in one zeroed block whose start is aligned as the rows are.
class MemoryFrame : public VideoFrame {
 public:
  MemoryFrame(int row_size, int height, int pitch, int align)
      : row_size_(row_size), height_(height), pitch_(pitch), align_(align) {
    // One row even for an empty frame, so the pointers are never null.
    bytes_ = static_cast<size_t>(pitch) * static_cast<size_t>(height > 0 ? height : 1);
    data_ = static_cast<uint8_t*>(::operator new(bytes_, std::align_val_t(static_cast<size_t>(align))));
    std::memset(data_, 0, bytes_);
  }
  ~MemoryFrame() override { ::operator delete(data_, std::align_val_t(static_cast<size_t>(align_))); }

  const uint8_t* GetReadPtr() const override { return data_; }
  uint8_t* GetWritePtr() override { return data_; }
  int GetPitch() const override { return pitch_; }
  int GetRowSize() const override { return row_size_; }
  int GetHeight() const override { return height_; }

 private:
  int row_size_, height_, pitch_, align_;
  size_t bytes_;
  uint8_t* data_;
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
