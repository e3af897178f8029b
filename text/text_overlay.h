// Text drawn on a one-bit surface at eight times the frame's resolution, then
// blended into RGB32 frames with a halo: each frame pixel is mixed with the
// text and halo colours by how many of its 64 surface pixels are text or near
// text.
#pragma once

#include <cstdint>
#include <memory>

#include "filter/host_interface.h"
#include "text/drawing_context.h"

class TextOverlay {
 public:
  // Sizes in frame pixels; the font height in surface pixels (positive: cell
  // height, negative: character height, 0: a default size).
  TextOverlay(int32_t frame_width, int32_t frame_height, const char* face, int32_t font_height);
  virtual ~TextOverlay();
  TextOverlay(const TextOverlay&) = delete;
  TextOverlay& operator=(const TextOverlay&) = delete;

  // False when the surface or the coverage map could not be made (an absurd
  // frame size); the filter then refuses to be built.
  bool valid() const;

  // The drawing context; marks the coverage map for rebuilding.
  DrawingContext* GetDC();
  // Blends the surface into the first frame_width pixels of frame_height rows
  // of an RGB32 frame that the caller has made writable. Colours are 0xRRGGBB.
  void Apply(const VideoInfo& vi, PVideoFrame& frame, int pitch, uint32_t text_colour, uint32_t halo_colour);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
