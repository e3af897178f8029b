/*
 * Exercises the text surface through the GDI-style calls TextOutA, FillRect and SetTextAlign.
 * Tests make a context, set the alignment, draw, then read the bits back with pixel(), ink() or
 * surface_bytes() and compare them with the font's own glyph bitmap, a second context or plain
 * bounds. Two records must agree after drawing: the bits, and the rectangles in drawn(), which
 * set_pixel() also updates when a test writes bits by hand.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "text/bold_font.h"
#include "tests/text/test_surface.h"
#include "text/memory_context.h"

using namespace text;

namespace {

// The leftmost pixel is the top bit of its byte: x = 10 is byte 1, shifted right by 7 - 2 = 5. x
// and y must lie on the surface.
bool pixel(DrawingContext& dc, int64_t x, int64_t y) { return (dc.bits()[y * dc.pitch() + x / 8] >> (7 - x % 8)) & 1; }

void set_pixel(DrawingContext& dc, int32_t x, int32_t y) {
  dc.bits()[y * dc.pitch() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  // Bits written by hand must be reported too, or drawn() would no longer cover every set pixel.
  dc.mark_drawn(PixelRect{x, y, x + 1, y + 1});
}

// Bounding box of the set pixels.
PixelRect ink(DrawingContext& dc) {
  PixelRect box;
  for (int32_t y = 0; y < dc.height_lines(); ++y)
    for (int32_t x = 0; x < dc.width_pixels(); ++x)
      if (pixel(dc, x, y)) box = box.united(PixelRect{x, y, x + 1, y + 1});
  return box;
}

// Every set pixel lies in one of the rectangles the context says it drew.
bool ink_is_in_drawn(DrawingContext& dc) {
  for (int32_t y = 0; y < dc.height_lines(); ++y)
    for (int32_t x = 0; x < dc.width_pixels(); ++x)
      if (pixel(dc, x, y) && !covers(dc.drawn(), x, y)) return false;
  return true;
}

// Copies the padding bytes of each line as well, so a stray write there also makes two surfaces
// differ.
std::vector<uint8_t> surface_bytes(DrawingContext& dc) {
  return {dc.bits(), dc.bits() + dc.pitch() * dc.height_lines()};
}

std::unique_ptr<DrawingContext> make(int32_t w, int32_t h, int32_t font_height = 128) {
  auto dc = DrawingContext::create(w, h, "Arial", font_height);
  EXPECT_TRUE(dc != nullptr);
  return dc;
}

constexpr RECT kWholeSurface{0, 0, 0x7FFF, 0x7FFF};

TEST(BoldFont, ArialIsABoldSansFace) {
  auto dc = make(64, 48);
  const std::string file = dc->font().file();
  EXPECT_NE(file.find("Bold"), std::string::npos) << file;
}

// A positive height is the cell, ascent plus descent; a negative one is the font's pixel size. So
// 128 gives a pixel size below 128, while -100 gives pixel size 100 in a cell above 100. Zero
// selects the default cell height.
TEST(BoldFont, HeightsAsThePlatformReadsThem) {
  auto cell = make(64, 48, 128);
  EXPECT_EQ(cell->font().ascent() + cell->font().descent(), 128);
  EXPECT_GT(cell->font().pixel_size(), 100);  // cell height less the face's line gap
  EXPECT_LT(cell->font().pixel_size(), 128);
  auto character = make(64, 48, -100);
  EXPECT_EQ(character->font().pixel_size(), 100);
  EXPECT_GT(character->font().ascent() + character->font().descent(), 100);
  auto fallback = make(64, 48, 0);
  EXPECT_EQ(fallback->font().ascent() + fallback->font().descent(), kDefaultFontHeight);
}

TEST(BoldFont, UnknownFaceFallsBackToABoldFace) {
  auto dc = DrawingContext::create(16, 16, "NoSuchFaceQv", 64);
  ASSERT_TRUE(dc != nullptr);
  EXPECT_TRUE(TextOutA(dc.get(), 20, 80, "8", 1));
  EXPECT_FALSE(ink(*dc).empty());
}

// At cell height 128 a capital stands on the baseline, about 10 frame
// pixels of a 16-pixel cell, with bold stems.
TEST(TextOut, BoldGlyphsAtCellHeight128) {
  auto dc = make(64, 48);
  SetTextAlign(dc.get(), TA_LEFT | TA_BASELINE);
  ASSERT_TRUE(TextOutA(dc.get(), 32, 128, "H", 1));
  const PixelRect box = ink(*dc);
  EXPECT_EQ(box.bottom, 128) << "the glyph sits on the baseline";
  EXPECT_GE(box.left, 32);
  EXPECT_LT(box.left, 32 + 16);
  EXPECT_GT(box.bottom - box.top, 70);
  EXPECT_LT(box.bottom - box.top, 100);
  // The left stem, across the middle line: bold is about 0.15 em.
  const int32_t mid = (box.top + box.bottom) / 2 - 20;
  // mid lies 20 lines above the glyph's centre, clear of the crossbar of the H, so the run
  // measures the left stem alone.
  int32_t run = 0;
  while (pixel(*dc, box.left + run, mid)) ++run;
  EXPECT_GE(run, 12);
  EXPECT_LE(run, 24);
  // Only 0 and 1 exist; nothing outside the glyph's own box.
  EXPECT_TRUE(ink_is_in_drawn(*dc));
}

// Every glyph pixel lands where the font puts it, at every bit offset within
// a byte and when the glyph hangs over any edge of the surface.
TEST(TextOut, GlyphPixelsLandWhereTheFontPutsThem) {
  bool whole_words = false;  // a glyph line of 8 or 16 bytes, whose spill goes past the last word
  for (const int32_t height : {128, -50, -60, -64, -68, -72}) {
    for (const char ch : {'W', 'M', '8'}) {
      // Has the same face and height as the contexts drawn into below, so its glyph bitmap is the
      // expected picture.
      auto probe = make(12, 10, height);
      const GlyphBitmap g = probe->font().glyph(static_cast<uint8_t>(ch));
      ASSERT_GT(g.width, 20);
      whole_words |= g.pitch % 8 == 0;
      const int32_t sw = probe->width_pixels(), sh = probe->height_lines();
      std::vector<std::pair<int32_t, int32_t>> origins;
      // Eight neighbouring origins give the glyph's left edge every bit offset within a byte.
      for (int32_t shift = 0; shift < 8; ++shift) origins.emplace_back(8 + shift, 100);
      // The glyph's first column is x + g.left: -g.left - 3 cuts three columns off at the left
      // edge, and sw - g.width - g.left + 5 puts five past the right one.
      origins.insert(origins.end(), {{-30, 100},
                                     {-g.left - 3, 100},
                                     {sw - 20, 100},
                                     {sw - g.width - g.left + 5, 100},
                                     {40, 30},
                                     {40, sh + 40},
                                     {-25, 20},
                                     {sw - 30, sh + 50}});
      for (const auto& [x, y] : origins) {
        auto dc = make(12, 10, height);
        SetTextAlign(dc.get(), TA_LEFT | TA_BASELINE);
        TextOutA(dc.get(), x, y, &ch, 1);
        const int32_t gx = x + g.left, gy = y - g.top;
        // Compares the whole surface and not just the glyph's box, so ink spilled elsewhere fails
        // too.
        for (int32_t sy = 0; sy < sh; ++sy) {
          for (int32_t sx = 0; sx < sw; ++sx) {
            const int32_t c = sx - gx, r = sy - gy;
            const bool want = c >= 0 && c < g.width && r >= 0 && r < g.rows &&
                              ((g.bits[static_cast<size_t>(r * g.pitch + c / 8)] >> (7 - c % 8)) & 1);
            ASSERT_EQ(pixel(*dc, sx, sy), want)
                << ch << " height " << height << " origin " << x << "," << y << " pixel " << sx << "," << sy;
          }
        }
        // The 32 margin pixels add four bytes to the 12 of the frame; what follows in a line is
        // padding and must stay 0.
        for (int32_t sy = 0; sy < sh; ++sy)
          for (ptrdiff_t col = 12 + 4; col < dc->pitch(); ++col) ASSERT_EQ(dc->bits()[sy * dc->pitch() + col], 0);
      }
    }
  }
  EXPECT_TRUE(whole_words) << "no glyph exercised a line of whole words";
}

TEST(TextOut, LaterCellsWipeEarlierText) {
  auto dc = make(64, 48);
  SetTextAlign(dc.get(), TA_LEFT | TA_BASELINE);
  TextOutA(dc.get(), 40, 200, "1", 1);
  const std::vector<uint8_t> one_alone = surface_bytes(*dc);
  FillRect(dc.get(), &kWholeSurface, GetStockObject(BLACK_BRUSH));
  TextOutA(dc.get(), 40, 200, "8", 1);
  TextOutA(dc.get(), 40, 200, "1", 1);  // digits share one advance, so the cell covers the 8
  EXPECT_EQ(surface_bytes(*dc), one_alone);
  // Outside the cell, nothing is wiped.
  set_pixel(*dc, 39, 150);
  set_pixel(*dc, 40, 200 - dc->font().ascent() - 1);
  TextOutA(dc.get(), 40, 200, "8", 1);
  EXPECT_TRUE(pixel(*dc, 39, 150));
  EXPECT_TRUE(pixel(*dc, 40, 200 - dc->font().ascent() - 1));
  // Inside a cell where the glyph has no ink, an earlier pixel goes.
  set_pixel(*dc, 41, 200 + dc->font().descent() - 1);
  TextOutA(dc.get(), 40, 200, "8", 1);
  EXPECT_FALSE(pixel(*dc, 41, 200 + dc->font().descent() - 1));
}

TEST(TextOut, CentreAlignmentCentresOnTheAdvanceWidth) {
  const char* text = "Ab-7";
  auto left = make(120, 40);
  auto centre = make(120, 40);
  const int64_t width = left->text_width(text, 4);
  ASSERT_GT(width, 100);
  SetTextAlign(left.get(), TA_LEFT | TA_BASELINE);
  // SetTextAlign returns the setting it replaces, here the initial one. TA_CENTER is 6 and
  // TA_BASELINE 24, which makes the 30 read back next.
  EXPECT_EQ(SetTextAlign(centre.get(), TA_CENTER | TA_BASELINE), TA_LEFT);
  EXPECT_EQ(centre->text_align(), 30u);
  // Left-aligned text starting half the advance width before 500 must match the centred text bit
  // for bit.
  TextOutA(left.get(), static_cast<int32_t>(500 - width / 2), 150, text, 4);
  TextOutA(centre.get(), 500, 150, text, 4);
  EXPECT_EQ(surface_bytes(*left), surface_bytes(*centre));
  const PixelRect box = ink(*centre);
  EXPECT_GE(box.left, 500 - width / 2);
  EXPECT_LE(box.right, 500 - width / 2 + width);
}

TEST(TextOut, TextIsClippedToTheSurface) {
  auto dc = make(10, 6);
  SetTextAlign(dc.get(), TA_LEFT | TA_BASELINE);
  for (const auto& [x, y] : {std::pair{-30, 60}, std::pair{100, 60}, std::pair{10, 10}, std::pair{10, 120},
                             std::pair{INT_MIN, INT_MIN}, std::pair{INT_MAX, INT_MAX}, std::pair{0, 0}}) {
    // Text partly or wholly off the surface still counts as success, and the extreme origins must
    // not overflow when glyph offsets are added.
    EXPECT_TRUE(TextOutA(dc.get(), x, y, "W8g", 3));
  }
  const PixelRect box = ink(*dc);
  EXPECT_FALSE(box.empty());
  EXPECT_TRUE((PixelRect{0, 0, dc->width_pixels(), dc->height_lines()}).contains(box));
  EXPECT_TRUE(ink_is_in_drawn(*dc));
  // Padding past the surface's columns stays clear.
  for (int32_t y = 0; y < dc->height_lines(); ++y)
    for (ptrdiff_t c = 10 + 4; c < dc->pitch(); ++c) EXPECT_EQ(dc->bits()[y * dc->pitch() + c], 0);
}

// An 8 x 8 frame has 8 * 8 + 32 = 96 surface lines, so the pixel size is at most 96 whatever is
// asked. INT_MIN has no positive counterpart in 32 bits, so plainly negating it would overflow.
TEST(TextOut, AbsurdFontHeightsAreCappedToTheSurface) {
  for (const int32_t height : {INT_MAX, INT_MIN, -1000000000, 1000000000}) {
    auto dc = make(8, 8, height);
    ASSERT_TRUE(dc != nullptr) << height;
    EXPECT_LE(dc->font().pixel_size(), dc->height_lines()) << height;
    EXPECT_TRUE(TextOutA(dc.get(), 10, 60, "M", 1));
    EXPECT_TRUE(TextOutA(dc.get(), 10, 60, "", 0));
  }
}

// A null context, null text or negative count fails, whereas zero characters, tried in the test
// above, succeed.
TEST(TextOut, RejectsBadArguments) {
  auto dc = make(8, 8);
  EXPECT_FALSE(TextOutA(nullptr, 0, 0, "a", 1));
  EXPECT_FALSE(TextOutA(dc.get(), 0, 0, nullptr, 1));
  EXPECT_FALSE(TextOutA(dc.get(), 0, 0, "a", -1));
  EXPECT_EQ(FillRect(dc.get(), &kWholeSurface, nullptr), 0);
  EXPECT_TRUE(GdiFlush());
}

TEST(FillRect, ClearsExactlyTheRectangle) {
  auto dc = make(8, 4);
  for (int32_t y = 0; y < dc->height_lines(); ++y)
    for (int32_t x = 0; x < dc->width_pixels(); ++x) set_pixel(*dc, x, y);
  // Starts at pixel 5 of byte 1 and ends inside byte 4, so the clear must handle two partial bytes
  // and the whole bytes 2 and 3 between them.
  const RECT r{13, 5, 38, 9};
  EXPECT_EQ(FillRect(dc.get(), &r, GetStockObject(BLACK_BRUSH)), 1);
  for (int32_t y = 0; y < dc->height_lines(); ++y)
    for (int32_t x = 0; x < dc->width_pixels(); ++x)
      EXPECT_EQ(pixel(*dc, x, y), !(x >= 13 && x < 38 && y >= 5 && y < 9)) << x << "," << y;
  // Begins and ends within one byte: a single bit goes and both neighbours stay.
  const RECT single{20, 20, 21, 21};
  FillRect(dc.get(), &single, GetStockObject(BLACK_BRUSH));
  EXPECT_FALSE(pixel(*dc, 20, 20));
  EXPECT_TRUE(pixel(*dc, 19, 20));
  EXPECT_TRUE(pixel(*dc, 21, 20));
}

// The usual clear names 0x7FFF as its far corner; it wipes the whole surface
// also when that reaches beyond 32767 pixels, so text never piles up.
TEST(FillRect, UsualClearWipesSurfacesWiderThan32767) {
  // This gives 8 * 4200 + 32 = 33632 columns, so text at 33000 lies past the 0x7FFF corner.
  auto dc = make(4200, 2, 32);
  ASSERT_GT(dc->width_pixels(), 0x7FFF);
  SetTextAlign(dc.get(), TA_LEFT | TA_BASELINE);
  TextOutA(dc.get(), 33000, 40, "88", 2);
  ASSERT_GE(ink(*dc).left, 0x7FFF);
  FillRect(dc.get(), &kWholeSurface, GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(ink(*dc).empty());
  EXPECT_TRUE(dc->drawn().empty());
}

// A frame of 100000 x 100000 would need about 100004 bytes for each of 800032 lines, some 80 GB,
// and is refused with null. A 0 x 0 frame is valid, since its margins alone make a 32 x 32
// surface.
TEST(DrawingContext, RefusesImpossibleSurfaces) {
  EXPECT_EQ(DrawingContext::create(-1, 10, "Arial", 128), nullptr);
  EXPECT_EQ(DrawingContext::create(10, -1, "Arial", 128), nullptr);
  EXPECT_EQ(DrawingContext::create(INT_MAX, INT_MAX, "Arial", 128), nullptr);
  EXPECT_EQ(DrawingContext::create(100000, 100000, "Arial", 128), nullptr);
  EXPECT_NE(DrawingContext::create(0, 0, "Arial", 128), nullptr);
}

}  // namespace
