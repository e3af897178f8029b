// Where one frame of a clip came from: the RGB32 picture the source clip
// handed on and the decoded picture it was converted from, at the input's
// own depth and chroma. The writer compares the module's picture with the
// first and takes the samples of the second wherever the two agree.
#pragma once

#include <memory>
#include <optional>

#include "filter/host_interface.h"

struct AVFrame;

namespace media {

struct FrameOrigin {
  PVideoFrame given;
  std::shared_ptr<const AVFrame> decoded;
  // Where the frame can differ from `given` at all, when the clip knows (a
  // panel): columns [x0, x1) of top-down lines [y0, y1). The comparison
  // looks nowhere else. Empty: anywhere.
  struct Area {
    int x0, y0, x1, y1;
  };
  std::optional<Area> differs_within = std::nullopt;

  explicit operator bool() const { return given && decoded; }
};

}  // namespace media
