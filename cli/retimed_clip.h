// The constant-rate clip the module sees of a variable-rate input: the input
// laid on its timeline's grid (base/frame_timeline.h). Grid frame k shows
// the input frame that stands for it; the audio is the input's, on its own
// clock, so frame k's window is the audio of that frame's time.
//
// Two input frames closer than a grid frame can stand for one grid frame.
// The writer says which input frame it is making (make()), and a request for
// that frame's grid frame gets its own picture; the module's analysis of the
// grid frame is shared by both.
#pragma once

#include <memory>

#include "base/frame_timeline.h"
#include "filter/host_interface.h"

namespace cli {

class RetimedClip : public IClip {
 public:
  RetimedClip(PClip source, std::shared_ptr<const base::FrameTimeline> timeline);

  // Input frame `frame` is made next.
  void make(int frame) { making_ = frame; }

  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override { return source_->GetFrame(input_frame(n), env); }
  bool GetParity(int n) override { return source_->GetParity(input_frame(n)); }
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override {
    source_->GetAudio(buf, start, count, env);
  }
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

  const base::FrameTimeline& timeline() const { return *timeline_; }

 private:
  int input_frame(int grid_frame) const;

  PClip source_;
  std::shared_ptr<const base::FrameTimeline> timeline_;
  VideoInfo vi_;
  int making_ = -1;
};

}  // namespace cli
