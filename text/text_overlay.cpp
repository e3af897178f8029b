/*
 * Keeps a coverage map derived from the drawing surface and mixes it into frames. GetDC marks the
 * map stale and the next Apply rebuilds it before blending, so further frames reuse it until the
 * context is requested again. If construction fails, Apply leaves frames untouched.
 */
#include "text/text_overlay.h"

#include <cstdlib>

#include "text/coverage_build.h"
#include "text/memory_context.h"
#include "text/rgb32_blend.h"

namespace text {

TextOverlay::TextOverlay(int32_t frame_width_, int32_t frame_height_, const char* face, int32_t font_height)
    : frame_width(frame_width_), frame_height(frame_height_) {
  dc = DrawingContext::create(frame_width, frame_height, face, font_height);
  if (!dc) return;
  bits = dc->bits();
  // Zeroed, so that the map starts as (0, 0) everywhere and the extent empty.
  const size_t entries = static_cast<size_t>(frame_width) * static_cast<size_t>(frame_height);
  // Two bytes per frame pixel; the extra one keeps the request above zero for an empty frame,
  // where calloc may return null and look like a failure.
  coverage.reset(static_cast<uint8_t*>(std::calloc(2 * entries + 1, 1)));
  if (!coverage) {
    dc.reset();
    bits = nullptr;
  }
  stale = true;
}

TextOverlay::~TextOverlay() = default;

void TextOverlay::FreeCoverage::operator()(uint8_t* p) const { std::free(p); }

bool TextOverlay::valid() const { return dc != nullptr && coverage != nullptr; }

DrawingContext* TextOverlay::GetDC() {
  // Drawing through a pointer kept from before the last Apply is not noticed unless GetDC is
  // called again.
  stale = true;
  return dc.get();
}

void TextOverlay::build_coverage() {
  stale = false;
  if (reference_kernels_) {
    build_coverage_reference(dc->view(), coverage.get());
    // The whole frame becomes the extent, so a later fast build is not told that entries written
    // here are (0, 0).
    coverage_extent_.clear();
    coverage_extent_.add(PixelRect{0, 0, frame_width, frame_height});
  } else {
    coverage_extent_ = build_coverage_fast(dc->view(), dc->drawn(), coverage_extent_, coverage.get());
  }
}

void TextOverlay::Apply(const VideoInfo& vi, PVideoFrame& frame, int pitch, uint32_t text_colour,
                        uint32_t halo_colour) {
  // Every bit of CS_BGR32 must be set, not just one.
  if (!valid() || !frame || (vi.pixel_type & CS_BGR32) != CS_BGR32) return;
  uint8_t* p = frame->GetWritePtr();
  if (p == nullptr) return;
  if (stale) build_coverage();
  if (reference_kernels_) {
    blend_rgb32(coverage.get(), frame_width, frame_height, PixelRect{0, 0, frame_width, frame_height}, p, pitch,
                text_colour, halo_colour);
    return;
  }
  // The rectangles do not overlap, so each pixel is blended once.
  for (const PixelRect& r : coverage_extent_)
    blend_rgb32(coverage.get(), frame_width, frame_height, r, p, pitch, text_colour, halo_colour);
}

}  // namespace text
