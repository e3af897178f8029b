// Text drawn on a one-bit surface at eight times the frame's resolution, then
// blended into RGB32 frames with a halo: each frame pixel is mixed with the
// text and halo colours by how many of its 64 surface pixels are text or near
// text.
#pragma once

#include <cstdint>
#include <memory>

#include "filter/host_interface.h"
#include "text/drawing_context.h"
#include "text/surface_layout.h"

namespace text {

// The readouts' colours, 0xRRGGBB: yellow text with a black halo.
constexpr uint32_t kTextColour = 0xFFFF00;
constexpr uint32_t kHaloColour = 0x000000;

class TextOverlay {
 public:
  // Sizes in frame pixels; the font height in surface pixels (positive: cell
  // height, negative: character height, 0: a default size).
  TextOverlay(int32_t frame_width, int32_t frame_height, const char* face, int32_t font_height);
  virtual ~TextOverlay();
  TextOverlay(const TextOverlay&) = delete;
  TextOverlay& operator=(const TextOverlay&) = delete;

  // False when the surface or the coverage map could not be made (a negative
  // or absurd frame size: surfaces stop at kMaxSurfaceBytes) or no font face
  // was found at all; the filter then refuses to be built. A width or height
  // of 0 is valid and blends nothing.
  bool valid() const;

  // The drawing context; marks the coverage map for rebuilding.
  DrawingContext* GetDC();
  // Blends the surface into the first frame_width pixels of frame_height rows
  // of an RGB32 frame that the caller has made writable. Colours are 0xRRGGBB.
  void Apply(const VideoInfo& vi, PVideoFrame& frame, int pitch, uint32_t text_colour, uint32_t halo_colour);

  // Uses the plain kernels (the whole map pixel by pixel, the whole frame
  // blended) instead of the ones that visit only what was drawn. They give the
  // same frames; this is for comparing them.
  void set_reference_kernels(bool on) { reference_kernels_ = on; }

  int32_t frame_width = 0;
  int32_t frame_height = 0;
  std::unique_ptr<DrawingContext> dc;
  // The surface's pixels, top-down lines dc->pitch() apart. Whoever sets bits
  // here directly must tell dc->mark_drawn().
  uint8_t* bits = nullptr;
  // frame_width x frame_height entries (t, h), the top picture line first.
  // From calloc: the pages no text reaches are never touched and cost no
  // memory (134 MB of map at 8192x8192).
  struct FreeCoverage {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t[], FreeCoverage> coverage;
  bool stale = true;

 private:
  void build_coverage();

  // Frame pixels outside these rectangles have the entry (0, 0).
  RectSet coverage_extent_;
  bool reference_kernels_ = false;
};

}  // namespace text
