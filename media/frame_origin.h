// Where one frame of a clip came from: the RGB32 picture the source clip
// handed on and the decoded picture it was converted from, at the input's
// own depth and chroma. The writer compares the module's picture with the
// first and takes the samples of the second wherever the two agree.
#pragma once

#include <memory>

#include "filter/host_interface.h"

struct AVFrame;

namespace media {

struct FrameOrigin {
  PVideoFrame given;
  std::shared_ptr<const AVFrame> decoded;

  explicit operator bool() const { return given && decoded; }
};

}  // namespace media
