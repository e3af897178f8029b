// A bold face found by fontconfig and rendered by FreeType into one-bit
// glyphs (bit 7 the leftmost pixel, the surface's own order), sized the way
// the platform sizes its fonts, with each glyph rendered once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace text {

struct GlyphBitmap {
  bool loaded = false;
  int32_t advance = 0;  // pixels to the next character's origin
  int32_t left = 0;     // origin to the bitmap's leftmost column
  int32_t top = 0;      // baseline to the bitmap's top line (up is positive)
  int32_t width = 0;    // pixels
  int32_t rows = 0;
  int32_t pitch = 0;          // bytes per bitmap line
  std::vector<uint8_t> bits;  // rows top-down, then 8 bytes of 0
};

// Used for a font height of 0: 16-pixel text on the frame, as the readouts use.
constexpr int32_t kDefaultFontHeight = 128;

class BoldFont {
 public:
  // height > 0: cell height (ascent + descent); height < 0: pixel size -height;
  // 0: kDefaultFontHeight. The pixel size is capped at max_pixel_size (at
  // least 1) so that no glyph outgrows the surface it is drawn on. Null when
  // no usable face can be found.
  static std::unique_ptr<BoldFont> open(const char* face, int32_t height, int32_t max_pixel_size);
  ~BoldFont();
  BoldFont(const BoldFont&) = delete;
  BoldFont& operator=(const BoldFont&) = delete;

  int32_t ascent() const { return ascent_; }
  int32_t descent() const { return descent_; }
  int32_t pixel_size() const { return pixel_size_; }
  const std::string& file() const { return file_; }
  // The glyph of a single-byte character (its Latin-1 code point).
  const GlyphBitmap& glyph(uint8_t ch);

 private:
  BoldFont() = default;

  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
  std::string file_;
  int32_t ascent_ = 0;
  int32_t descent_ = 0;
  int32_t pixel_size_ = 0;
  std::array<GlyphBitmap, 256> cache_{};
};

}  // namespace text
