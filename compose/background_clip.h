// Clips whose picture is one plain colour made in memory and whose audio is
// another clip's, for rendering what the module draws without the footage.
//
//   auto audio = std::make_shared<compose::SharedAudio>(input);
//   PClip black(new compose::BackgroundClip(audio, 0x000000));
//   PClip white(new compose::BackgroundClip(audio, 0xFFFFFF));
//   PClip canvas(new compose::BackgroundClip(audio, 0x000000, 640, 360));
//
// Nothing of the input's picture is read: only its VideoInfo and its audio.
// Background clips that share one SharedAudio read the input's audio once
// when they ask for the same stretch in turn, as two filters that render the
// same frame do.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "filter/host_interface.h"

namespace compose {

// The last stretch of audio read from a clip, kept for the next reader that
// asks for the very same stretch.
class SharedAudio {
 public:
  explicit SharedAudio(PClip source);
  const VideoInfo& info() const { return vi_; }
  bool parity(int n) { return source_->GetParity(n); }
  void read(void* buf, int64_t start, int64_t count, IScriptEnvironment* env);

  int64_t source_reads = 0;  // counted, for tests

 private:
  PClip source_;
  VideoInfo vi_;
  int64_t start_ = 0, count_ = -1;  // what bytes_ holds; none yet
  std::vector<uint8_t> bytes_;
};

class BackgroundClip : public IClip {
 public:
  // colour: 0xRRGGBB; the fourth byte of every pixel is 0. The picture size,
  // rate, length and audio are those of the shared audio's clip, RGB32.
  BackgroundClip(std::shared_ptr<SharedAudio> audio, uint32_t colour);
  // The same with a picture of width x height pixels (a panel's canvas).
  BackgroundClip(std::shared_ptr<SharedAudio> audio, uint32_t colour, int width, int height);

  // The same frame every time: readers copy before they draw.
  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override;
  bool GetParity(int n) override;
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override;
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

 private:
  std::shared_ptr<SharedAudio> audio_;
  VideoInfo vi_;
  PVideoFrame frame_;
};

}  // namespace compose
