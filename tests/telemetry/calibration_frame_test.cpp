#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "overlay_fixture.h"
#include "text/text_overlay.h"

namespace {

using namespace telemetry_test;
using namespace text;

constexpr int32_t kW = 640;
constexpr int32_t kH = 240;

std::vector<int32_t> four_channels(int32_t p) { return {1500 + 10 * p, 1600 - 20 * p, 1700, 1400 + 30 * p}; }
std::vector<int32_t> ten_channels(int32_t) { return {1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000}; }

// The picture the readout should give: the input with these lines drawn on
// an overlay of our own at the readout's positions.
PVideoFrame expected_frame(const OverlayFixture& fx, const std::vector<std::string>& lines, bool parity) {
  PVideoFrame out = host::copy_frame(*fx.input());
  TextOverlay ov(kW, kH, "Arial", 128);
  DrawingContext* dc = ov.GetDC();
  SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  const RECT all{0, 0, 0x7FFF, 0x7FFF};
  FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
  for (size_t k = 0; k < lines.size(); ++k) {
    TextOutA(dc, parity ? 32 : kW * 8 - 2048, 128 * static_cast<int32_t>(k + 1), lines[k].c_str(),
             static_cast<int32_t>(lines[k].size()));
  }
  GdiFlush();
  ov.Apply(fx.vi, out, out->GetPitch(), 0xFFFF00, 0x000000);
  return out;
}

// First decode: value, min and max are all width - 1520.
std::vector<std::string> first_decode_lines(const std::vector<int32_t>& widths) {
  std::vector<std::string> lines;
  for (size_t k = 0; k < widths.size(); ++k) {
    char buf[64];
    const int32_t v = widths[k] - 1520;
    std::snprintf(buf, sizeof buf, "Ch%d: %8d %8d %8d", static_cast<int>(k + 1), v, v, v);
    lines.emplace_back(buf);
  }
  return lines;
}

struct LinesCase {
  const char* name;
  bool parity;
  std::vector<int32_t> (*widths_of)(int32_t);
};

class CalibrationLines : public testing::TestWithParam<LinesCase> {};

TEST_P(CalibrationLines, OneLinePerDecodedChannelOnTheParitySide) {
  const LinesCase& c = GetParam();
  OverlayFixture fx(kW, kH, 128, c.parity, c.widths_of);
  const PVideoFrame out = fx.filter->GetFrame(2, &fx.env);
  const std::vector<int32_t> widths = c.widths_of(1);
  const auto count = static_cast<int32_t>(widths.size());
  ASSERT_EQ(fx.filter->channels.channel_count, count);

  // Exactly the lines that our own overlay draws at the readout's positions.
  EXPECT_EQ(differing_pixels(*out, *expected_frame(fx, first_decode_lines(widths), c.parity)), 0);

  // And, read off the picture alone: line k lies in the 16 picture lines
  // above its baseline's line 16k - 2, nothing lies below the last one, the
  // lines start at column 2 or at width - 258, and every changed pixel is the
  // input mixed with yellow and black.
  const PVideoFrame in = fx.input();
  std::vector<int64_t> per_band(static_cast<size_t>(kH / 16) + 1, 0);
  int32_t min_col = kW;
  for (int32_t row = 0; row < kH; ++row) {
    for (int32_t col = 0; col < kW; ++col) {
      const uint32_t a = word_at(*in, row, col), b = word_at(*out, row, col);
      if (a == b) continue;
      ASSERT_TRUE(is_yellow_black_mix(a, b)) << "row " << row << " col " << col;
      const int32_t line = kH - 1 - row;
      ++per_band[static_cast<size_t>(line / 16)];
      min_col = std::min(min_col, col);
    }
  }
  for (int32_t band = 0; band < static_cast<int32_t>(per_band.size()); ++band) {
    if (band < count) {
      EXPECT_GT(per_band[static_cast<size_t>(band)], 0) << "line " << band + 1;
    } else {
      EXPECT_EQ(per_band[static_cast<size_t>(band)], 0) << "band " << band;
    }
  }
  const int32_t first_col = c.parity ? 2 : kW - 258;
  EXPECT_GE(min_col, first_col - 1);
  EXPECT_LE(min_col, first_col + 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, CalibrationLines,
                         testing::Values(LinesCase{"four_left", true, four_channels},
                                         LinesCase{"four_right", false, four_channels},
                                         LinesCase{"ten_left", true, ten_channels}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CalibrationFrame, RepeatedRequestDecodesNothingAndExtremesGrowAcrossFrames) {
  OverlayFixture fx(kW, kH, 128, true, four_channels);
  const PVideoFrame first = host::copy_frame(*fx.filter->GetFrame(3, &fx.env));
  const ChannelTable after_first = fx.filter->channels;
  const PVideoFrame again = fx.filter->GetFrame(3, &fx.env);
  EXPECT_EQ(fx.clip->get_audio_calls, 1);
  EXPECT_EQ(differing_pixels(*first, *again), 0);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(fx.filter->channels.min[k], after_first.min[k]);
    EXPECT_EQ(fx.filter->channels.max[k], after_first.max[k]);
  }

  // Period 2 then period 5: channel 1 moves from 0 to 30, channel 2 from 40 down to -20.
  fx.filter->GetFrame(6, &fx.env);
  EXPECT_EQ(fx.clip->get_audio_calls, 2);
  const ChannelTable& t = fx.filter->channels;
  EXPECT_EQ(t.value[1], 30);
  EXPECT_EQ(t.min[1], 0);
  EXPECT_EQ(t.max[1], 30);
  EXPECT_EQ(t.value[2], -20);
  EXPECT_EQ(t.min[2], -20);
  EXPECT_EQ(t.max[2], 40);
}

TEST(CalibrationFrame, NoPulseTrainPrintsNothing) {
  OverlayFixture fx(kW, kH, 128, true, nullptr);
  const PVideoFrame out = fx.filter->GetFrame(4, &fx.env);
  EXPECT_EQ(fx.filter->channels.channel_count, -1);
  EXPECT_EQ(differing_pixels(*out, *fx.input()), 0);
}

TEST(CalibrationFrame, SmallFramesCutTheTableSafely) {
  // 200 pixels wide on the right side: x is negative and the lines' starts
  // are cut off. 40 lines high: ten lines do not fit. What shows is still
  // only a mix of the input.
  OverlayFixture fx(200, 40, 128, false, ten_channels);
  const PVideoFrame out = fx.filter->GetFrame(2, &fx.env);
  ASSERT_EQ(fx.filter->channels.channel_count, 10);
  const PVideoFrame in = fx.input();
  int64_t changed = 0;
  for (int32_t row = 0; row < 40; ++row) {
    for (int32_t col = 0; col < 200; ++col) {
      if (word_at(*in, row, col) == word_at(*out, row, col)) continue;
      ++changed;
      EXPECT_TRUE(is_yellow_black_mix(word_at(*in, row, col), word_at(*out, row, col)));
    }
  }
  EXPECT_GT(changed, 0);
}

}  // namespace
