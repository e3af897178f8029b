#include "text/text_overlay.h"
// placeholder until the rasteriser lands
struct TextOverlay::Impl {};
TextOverlay::TextOverlay(int32_t, int32_t, const char*, int32_t) {}
TextOverlay::~TextOverlay() = default;
bool TextOverlay::valid() const { return true; }
DrawingContext* TextOverlay::GetDC() { return nullptr; }
void TextOverlay::Apply(const VideoInfo&, PVideoFrame&, int, uint32_t, uint32_t) {}
uint32_t SetTextAlign(DrawingContext*, uint32_t) { return 0; }
HBRUSH GetStockObject(StockObject) { return nullptr; }
int FillRect(DrawingContext*, const RECT*, HBRUSH) { return 1; }
bool TextOutA(DrawingContext*, int32_t, int32_t, const char*, int32_t) { return true; }
bool GdiFlush() { return true; }
int wsprintfA(char* buf, const char*, ...) { buf[0] = 0; return 0; }
