#include "text/bold_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace text {

namespace {

// The file and face index that fontconfig picks for a bold face of family;
// empty when none. Each lookup loads a configuration of its own and destroys
// it again: the process-wide one is never freed, and its parse loses memory
// that leak checkers then report. The answers are kept, as that costs a few
// milliseconds.
std::pair<std::string, int> match_bold(const char* family) {
  static std::mutex mutex;
  static std::map<std::string, std::pair<std::string, int>> answers;
  const std::lock_guard<std::mutex> lock(mutex);
  if (const auto known = answers.find(family); known != answers.end()) return known->second;

  std::pair<std::string, int> found{"", 0};
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = config != nullptr ? FcPatternCreate() : nullptr;
  if (pattern != nullptr) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match != nullptr) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        found = {reinterpret_cast<const char*>(file), index};
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  if (config != nullptr) FcConfigDestroy(config);
  answers.emplace(family, found);
  return found;
}

int64_t round_div(int64_t num, int64_t den) { return (num + den / 2) / den; }

}  // namespace

std::unique_ptr<BoldFont> BoldFont::open(const char* face, int32_t height, int32_t max_pixel_size) {
  std::unique_ptr<BoldFont> font(new BoldFont);
  if (FT_Init_FreeType(&font->library_) != 0) {
    font->library_ = nullptr;
    return nullptr;
  }
  const char* wanted = face != nullptr && face[0] != '\0' ? face : "sans-serif";
  for (const char* family : {wanted, "sans-serif"}) {
    const auto [file, index] = match_bold(family);
    if (file.empty()) continue;
    FT_Face ft_face = nullptr;
    if (FT_New_Face(font->library_, file.c_str(), index, &ft_face) != 0) continue;
    if (FT_IS_SCALABLE(ft_face) && ft_face->units_per_EM > 0) {
      font->face_ = ft_face;
      font->file_ = file;
      break;
    }
    FT_Done_Face(ft_face);
  }
  if (font->face_ == nullptr) return nullptr;

  FT_Face f = font->face_;
  const int64_t em = f->units_per_EM;
  int64_t up = 0, down = 0;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2))) {
    up = os2->usWinAscent;
    down = os2->usWinDescent;
  }
  if (up + down == 0) {
    up = f->ascender;
    down = -int64_t{f->descender};
  }
  if (up + down <= 0) {
    up = em * 4 / 5;
    down = em - up;
  }
  const int64_t cap = std::max<int32_t>(max_pixel_size, 1);
  int64_t h = height == 0 ? kDefaultFontHeight : height;
  int64_t pixel_size = 0;
  int64_t ascent = 0, descent = 0;
  if (h > 0) {
    // A cell height: the em scaled so that ascent + descent make h.
    pixel_size = em * h / (up + down);
    ascent = round_div(h * up, up + down);
    descent = h - ascent;
  } else {
    pixel_size = -h;
  }
  if (h < 0 || pixel_size > cap || pixel_size < 1) {
    pixel_size = std::clamp<int64_t>(pixel_size, 1, cap);
    ascent = round_div(up * pixel_size, em);
    descent = round_div(down * pixel_size, em);
  }
  if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixel_size)) != 0) return nullptr;
  font->pixel_size_ = static_cast<int32_t>(pixel_size);
  font->ascent_ = static_cast<int32_t>(ascent);
  font->descent_ = static_cast<int32_t>(descent);
  return font;
}

BoldFont::~BoldFont() {
  if (face_ != nullptr) FT_Done_Face(face_);
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

const GlyphBitmap& BoldFont::glyph(uint8_t ch) {
  GlyphBitmap& g = cache_[ch];
  if (g.loaded) return g;
  g.loaded = true;
  // Hinted for one-bit output and rendered without smoothing.
  if (FT_Load_Char(face_, ch, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return g;
  FT_GlyphSlot slot = face_->glyph;
  g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.width == 0 || bm.rows == 0) return g;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = static_cast<int32_t>(bm.width);
  g.rows = static_cast<int32_t>(bm.rows);
  g.pitch = static_cast<int32_t>((bm.width + 7) / 8);
  // Eight spare bytes, so that the blit may read a whole word at any byte.
  g.bits.resize(static_cast<size_t>(g.pitch) * static_cast<size_t>(g.rows) + 8);
  const int src_pitch = bm.pitch;
  for (int32_t r = 0; r < g.rows; ++r) {
    // A negative pitch means bottom-up lines; keep ours top-down.
    const unsigned char* src =
        src_pitch >= 0 ? bm.buffer + r * src_pitch : bm.buffer + (g.rows - 1 - r) * static_cast<ptrdiff_t>(-src_pitch);
    std::memcpy(g.bits.data() + static_cast<size_t>(r) * static_cast<size_t>(g.pitch), src,
                static_cast<size_t>(g.pitch));
    // Bits past the glyph's width are padding; make sure they are clear.
    if (g.width % 8 != 0)
      g.bits[static_cast<size_t>(r) * g.pitch + g.pitch - 1] &= static_cast<uint8_t>(0xFF << (8 - g.width % 8));
  }
  return g;
}

}  // namespace text
