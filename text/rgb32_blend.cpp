/*
 * Blends a text colour and a halo colour into an RGB32 frame, weighting each pixel by its coverage
 * entry. The general entry point goes through the table of text_dsp.h, which holds either the
 * scalar or the SSE2 kernel. Both walk the region line by line, flip the row and skip empty
 * entries. The SSE2 kernel leaves the columns after its last group of four to the scalar blend, so
 * the two must round alike.
 */
#include "text/rgb32_blend.h"

#include <cassert>
#include <cstring>

#include "text/text_dsp.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {

namespace {

// One pixel. Blue and red go together as two 16-bit lanes of one word, green
// alone: each lane's sum is at most 64 * 255 < 2^16, so the lanes never carry.
struct PixelBlend {
  uint32_t text_rb, text_g, halo_rb, halo_g;

  // With a blue of 200, t = 32, h = 16, text blue 255 and halo blue 0, keep is 16, the sum is 3200
  // + 8160 = 11360, and the shift gives 177.
  void operator()(uint8_t* px, uint32_t t, uint32_t h) const {
    uint32_t p;
    std::memcpy(&p, px, 4);
    // Unsigned: an entry with t + h above 64 would wrap to a huge weight.
    const uint32_t keep = 64 - t - h;
    // The final mask drops the low six bits of red's sum, which the shift moves into the gap above
    // blue.
    const uint32_t rb = (((p & 0x00FF00FFu) * keep + t * text_rb + h * halo_rb) >> 6) & 0x00FF00FFu;
    const uint32_t g = ((((p >> 8) & 0xFFu) * keep + t * text_g + h * halo_g) >> 6) & 0xFFu;
    p = (p & 0xFF000000u) | rb | (g << 8);
    std::memcpy(px, &p, 4);
  }
};

#if defined(__SSE2__)
// Four pixels in 16-bit lanes. An entry (0, 0) gives (v * 64) >> 6 = v, the
// same bytes again, and the fourth bytes are put back as they were; the sums
// stay below 2^14, within a signed 16-bit lane.
struct QuadBlend {
  __m128i text, halo, sixty_four, colour_bytes;

  // _mm_set_epi16 takes the highest lane first, so each pixel's lanes run blue, green, red, 0 from
  // the lowest up, matching the bytes in memory.
  QuadBlend(uint32_t text_colour, uint32_t halo_colour)
      : text(_mm_set_epi16(0, static_cast<short>((text_colour >> 16) & 0xFF),
                           static_cast<short>((text_colour >> 8) & 0xFF), static_cast<short>(text_colour & 0xFF), 0,
                           static_cast<short>((text_colour >> 16) & 0xFF),
                           static_cast<short>((text_colour >> 8) & 0xFF), static_cast<short>(text_colour & 0xFF))),
        halo(_mm_set_epi16(0, static_cast<short>((halo_colour >> 16) & 0xFF),
                           static_cast<short>((halo_colour >> 8) & 0xFF), static_cast<short>(halo_colour & 0xFF), 0,
                           static_cast<short>((halo_colour >> 16) & 0xFF),
                           static_cast<short>((halo_colour >> 8) & 0xFF), static_cast<short>(halo_colour & 0xFF))),
        sixty_four(_mm_set1_epi16(64)),
        colour_bytes(_mm_set1_epi32(0x00FFFFFF)) {}

  // Two pixels: their bytes in 16-bit lanes, their entries as (t, h, t, h, ...) per pixel.
  __m128i pair(__m128i p, __m128i th) const {
    // Each half of th belongs to one pixel. Spreading lane 0 over its half gives t0 four times,
    // then t1 four times; lane 1 does the same for h.
    const __m128i t = _mm_shufflehi_epi16(_mm_shufflelo_epi16(th, _MM_SHUFFLE(0, 0, 0, 0)), _MM_SHUFFLE(0, 0, 0, 0));
    const __m128i h = _mm_shufflehi_epi16(_mm_shufflelo_epi16(th, _MM_SHUFFLE(1, 1, 1, 1)), _MM_SHUFFLE(1, 1, 1, 1));
    const __m128i keep = _mm_sub_epi16(_mm_sub_epi16(sixty_four, t), h);
    const __m128i sum =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(p, keep), _mm_mullo_epi16(t, text)), _mm_mullo_epi16(h, halo));
    return _mm_srli_epi16(sum, 6);
  }

  void operator()(uint8_t* px, const uint8_t* entries) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
    const __m128i e = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(entries)), zero);
    // Doubling each 32-bit (t, h) couple gives t0 h0 t0 h0 t1 h1 t1 h1, the layout pair() expects;
    // the high half serves pixels 2 and 3.
    const __m128i lo = pair(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi32(e, e));
    const __m128i hi = pair(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi32(e, e));
    const __m128i mixed = _mm_packus_epi16(lo, hi);
    // pair() scales the fourth byte by keep as well, so that byte is taken from the original
    // pixels instead.
    const __m128i out = _mm_or_si128(_mm_and_si128(mixed, colour_bytes), _mm_andnot_si128(colour_bytes, p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(px), out);
  }
};
#endif

// Splits the colours into the lanes PixelBlend uses: 0x102030 becomes 0x00100030 for red and blue,
// and 0x20 for green.
PixelBlend pixel_blend(uint32_t text_colour, uint32_t halo_colour) {
  return {text_colour & 0x00FF00FFu, (text_colour >> 8) & 0xFFu, halo_colour & 0x00FF00FFu, (halo_colour >> 8) & 0xFFu};
}

}  // namespace

void blend_rgb32(const uint8_t* coverage, int32_t frame_width, int32_t frame_height, const PixelRect& region,
                 uint8_t* frame, ptrdiff_t pitch, uint32_t text_colour, uint32_t halo_colour) {
  text_dsp().blend(coverage, frame_width, frame_height, region, frame, pitch, text_colour, halo_colour);
}

void blend_rgb32_plain(const uint8_t* coverage, int32_t frame_width, int32_t frame_height, const PixelRect& region,
                       uint8_t* frame, ptrdiff_t pitch, uint32_t text_colour, uint32_t halo_colour) {
  if (region.empty()) return;
  assert(region.left >= 0 && region.top >= 0 && region.right <= frame_width && region.bottom <= frame_height);
  const PixelBlend one = pixel_blend(text_colour, halo_colour);
  for (int32_t r = region.top; r < region.bottom; ++r) {
    const uint8_t* entry = coverage + (static_cast<size_t>(r) * static_cast<size_t>(frame_width)) * 2;
    uint8_t* row = frame + static_cast<ptrdiff_t>(frame_height - 1 - r) * pitch;
    for (int32_t x = region.left; x < region.right; ++x) {
      const uint32_t t = entry[2 * x], h = entry[2 * x + 1];
      if ((t | h) != 0) one(row + 4 * static_cast<ptrdiff_t>(x), t, h);
    }
  }
}

#if defined(__SSE2__)
void blend_rgb32_sse2(const uint8_t* coverage, int32_t frame_width, int32_t frame_height, const PixelRect& region,
                      uint8_t* frame, ptrdiff_t pitch, uint32_t text_colour, uint32_t halo_colour) {
  if (region.empty()) return;
  assert(region.left >= 0 && region.top >= 0 && region.right <= frame_width && region.bottom <= frame_height);
  const PixelBlend one = pixel_blend(text_colour, halo_colour);
  const QuadBlend four(text_colour, halo_colour);
  for (int32_t r = region.top; r < region.bottom; ++r) {
    const uint8_t* entry = coverage + (static_cast<size_t>(r) * static_cast<size_t>(frame_width)) * 2;
    uint8_t* row = frame + static_cast<ptrdiff_t>(frame_height - 1 - r) * pitch;
    int32_t x = region.left;
    // Four pixels at a time; most groups are all (0, 0) and are skipped unwritten.
    for (; x + 4 <= region.right; x += 4) {
      uint64_t entries;
      // memcpy allows any alignment. One nonzero byte among the eight sends the whole group to the
      // blend, where its (0, 0) members come back unchanged.
      std::memcpy(&entries, entry + 2 * static_cast<size_t>(x), 8);
      if (entries != 0) four(row + 4 * static_cast<ptrdiff_t>(x), entry + 2 * static_cast<size_t>(x));
    }
    // Up to three columns remain: a region 10 wide takes two groups and two single pixels. Another
    // group would write past the region's right edge.
    for (; x < region.right; ++x) {
      const uint32_t t = entry[2 * x], h = entry[2 * x + 1];
      if ((t | h) != 0) one(row + 4 * static_cast<ptrdiff_t>(x), t, h);
    }
  }
}
#endif

}  // namespace text
