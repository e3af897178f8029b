/*
 * Derives the integer weights for both directions from a matrix's red and blue luma shares, green
 * being what remains of one. The range then scales them: YUV to RGB divides by the luma and chroma
 * spans, RGB to YUV multiplies by them.
 */
#include "colour/yuv_coefficients.h"

#include <cmath>

namespace colour {

namespace {

struct LumaWeights {
  double kr, kb;
};

LumaWeights luma_weights(YuvMatrix m) {
  switch (m) {
    case YuvMatrix::kBt709: return {0.2126, 0.0722};
    case YuvMatrix::kBt2020: return {0.2627, 0.0593};
    case YuvMatrix::kSmpte240: return {0.212, 0.087};
    case YuvMatrix::kFcc: return {0.30, 0.11};
    case YuvMatrix::kBt601: break;
  }
  return {0.299, 0.114};
}

int32_t fixed(double v, int bits) { return static_cast<int32_t>(std::lround(v * (1 << bits))); }

// Limited range: luma spans 219 steps of 255, chroma 224; full range all 255.
double luma_span(bool full) { return full ? 1.0 : 219.0 / 255.0; }
double chroma_span(bool full) { return full ? 1.0 : 224.0 / 255.0; }

}  // namespace

YuvToRgbWeights yuv_to_rgb_weights(YuvEncoding e, int depth) {
  const auto [kr, kb] = luma_weights(e.matrix);
  const double kg = 1.0 - kr - kb;
  const double ys = 1.0 / luma_span(e.full_range), cs = 1.0 / chroma_span(e.full_range);
  YuvToRgbWeights w{};
  w.y = fixed(ys, 16);
  w.rv = fixed(2 * (1 - kr) * cs, 16);
  // Green comes from solving the luma equation for it, hence the division by kg; the sign is
  // stored here because the kernels only add.
  w.gu = -fixed(2 * kb * (1 - kb) / kg * cs, 16);
  w.gv = -fixed(2 * kr * (1 - kr) / kg * cs, 16);
  w.bu = fixed(2 * (1 - kb) * cs, 16);
  // At 10 bits limited range the offsets become 64 and 512 and the shift 18.
  w.y_offset = e.full_range ? 0 : 16 << (depth - 8);
  w.c_offset = 128 << (depth - 8);
  w.shift = 16 + depth - 8;
  return w;
}

RgbToYuvWeights rgb_to_yuv_weights(YuvEncoding e) {
  const auto [kr, kb] = luma_weights(e.matrix);
  const double kg = 1.0 - kr - kb;
  const double ys = luma_span(e.full_range), cs = chroma_span(e.full_range);
  RgbToYuvWeights w{};
  w.yr = fixed(kr * ys, 15);
  w.yg = fixed(kg * ys, 15);
  w.yb = fixed(kb * ys, 15);
  // Each chroma row's green weight is what makes the row sum to zero.
  w.ur = fixed(-kr / (2 * (1 - kb)) * cs, 15);
  w.ub = fixed(0.5 * cs, 15);
  w.ug = -(w.ur + w.ub);
  w.vr = fixed(0.5 * cs, 15);
  w.vb = fixed(-kb / (2 * (1 - kr)) * cs, 15);
  // Rounding green by itself could break this: in BT.601 limited range it would give -12052 beside
  // 14392 and -2341, a sum of -1, where this gives -12051.
  w.vg = -(w.vr + w.vb);
  w.y_offset = e.full_range ? 0 : 16;
  w.full_range = e.full_range;
  return w;
}

}  // namespace colour
