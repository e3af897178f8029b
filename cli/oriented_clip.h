// A clip turned and mirrored by a display orientation (base/display_orientation.h):
// the stored pictures of a rotated input as a player shows them, so that the
// module draws upright, or the module's upright pictures turned back into
// the stored orientation, for a container that keeps the display matrix.
// Pixels are moved, never converted: there and back gives the same bytes.
#pragma once

#include "base/display_orientation.h"
#include "filter/host_interface.h"

namespace cli {

class OrientedClip : public IClip {
 public:
  // `child` is RGB32; the clip's picture is o.displayed_size() of the child's.
  OrientedClip(PClip child, const base::DisplayOrientation& o);

  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override;
  bool GetParity(int n) override { return child_->GetParity(n); }
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override {
    child_->GetAudio(buf, start, count, env);
  }
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

 private:
  PClip child_;
  base::DisplayOrientation o_;
  VideoInfo vi_;
};

}  // namespace cli
