// The fixed-point weights of the YUV <-> RGB conversions for one matrix and
// range. Plain numbers, no FFmpeg: the kernels take them as they are.
#pragma once

#include <cstdint>

namespace colour {

// The luma weights (Kr, Kb) of each matrix FFmpeg's converter knows.
enum class YuvMatrix { kBt601, kBt709, kBt2020, kSmpte240, kFcc };

struct YuvEncoding {
  YuvMatrix matrix = YuvMatrix::kBt601;
  bool full_range = false;
  bool operator==(const YuvEncoding&) const = default;
};

// YUV of `depth` bits to 8-bit RGB:
//   rgb = ((Y - y_offset) * y + chroma terms + round) >> shift
// with the chroma terms (C - c_offset) times rv, gu, gv, bu. The weights are
// those of 8-bit samples at 16 fractional bits; a deeper sample carries
// depth - 8 more bits, which the shift takes off with rounding.
struct YuvToRgbWeights {
  int32_t y, rv, gu, gv, bu;
  int32_t y_offset, c_offset;
  int shift;
};
YuvToRgbWeights yuv_to_rgb_weights(YuvEncoding encoding, int depth = 8);

// 8-bit RGB to 8-bit YUV at 15 fractional bits. Each chroma row sums to zero
// (grey stays at the middle); full range clamps, limited range cannot leave
// its span.
struct RgbToYuvWeights {
  int32_t yr, yg, yb;
  int32_t ur, ug, ub;
  int32_t vr, vg, vb;
  int32_t y_offset;
  bool full_range;
};
RgbToYuvWeights rgb_to_yuv_weights(YuvEncoding encoding);

}  // namespace colour
