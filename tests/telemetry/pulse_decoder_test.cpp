/*
 * Feeds synthetic pulse windows to decode_pulse_train and checks the channel count, the values,
 * the running extremes and the returned signal levels. A PulseWave builds the samples,
 * window_bytes packs them, and window_view points the decoder at those bytes, which must therefore
 * outlive the call. A width is measured from one rising edge to the next and stored in whole
 * microseconds less 1520. Most single-window cases run through one table of builders and expected
 * values; the later tests cover levels, repeated decodes into one table and stereo input.
 */
#include "telemetry/pulse_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "pulse_wave.h"

using namespace telemetry;

namespace {

using telemetry::decode_pulse_train;
using telemetry_test::fresh_table;
using telemetry_test::kUntouched;
using telemetry_test::PulseWave;
using telemetry_test::window_bytes;
using telemetry_test::window_view;

// 50 kHz: a 20 us step, so widths in whole 20 us decode exactly.
constexpr int32_t kRate = 50000;
PulseWave wave16() { return PulseWave(kRate, -20000, 20000); }

// The windows of the table, each a few pulse frames long.
PulseWave clean_eight() {
  // The closing pulse that frame() adds ends the eighth width; without it only seven could be
  // measured. The long lows around the frame provide the sync gap before it and the end after it.
  return wave16().low_for(5000).frame({1520, 1020, 2020, 1500, 1600, 1700, 1800, 1100}).low_for(5000);
}
// Edge A on a sample (off 0), edge B at 1 - (-19999): 1 ns early, 1519999 ns after A.
PulseWave one_ns_short() {
  // 1519999 ns truncates to 1519 us, so the value is 1519 - 1520 = -1; rounding would give 0.
  return wave16().low_for(5000).raw({0, 20000, 20000, 20000, 20000}).low_for(1400).raw({-19999, 1}).low_for(5000);
}
// prev -100, d 300, T 0, 20000 ns step: the edge lies 15000 ns before the sample.
PulseWave interpolated() {
  // The 15000 ns come from 300 x 20000 / (300 + 100). The width is 1520000 - 15000 ns = 1505 us,
  // giving -15.
  return wave16().low_for(5000).raw({0, 20000, 20000, 20000, 20000}).low_for(1400).raw({-100, 300}).low_for(5000);
}
// Sample 0 is high and the next rise comes exactly 3 ms after the window's
// start: neither makes a sync gap, so the first frame is skipped.
PulseWave high_first_sample() {
  return wave16().raw({20000}).low_for(2980).frame({1500, 1500}).low_for(5000).frame({1100, 1200, 1300}).low_for(5000);
}
// The first rise comes after only 0.3 ms, so the early pulses belong to no frame. The 5.2 ms from
// the last of them to the next rise is the first sync gap.
PulseWave inside_a_frame() {
  return wave16()
      .low_for(300)
      .pulse(1200)
      .pulse(1400)
      .pulse(200)
      .low_for(5000)
      .frame({1700, 1300, 1600, 1400})
      .low_for(5000);
}
// The pause began before the window: only its 2 ms inside count.
PulseWave pause_before_window() {
  return wave16().low_for(2000).frame({1000, 1000}).low_for(5000).frame({2000, 1900, 1800}).low_for(5000);
}
// The rises are 1 ms apart throughout, so no gap exceeds 3 ms and the count is -2.
PulseWave steady_pulses() {
  PulseWave w = wave16();
  for (int k = 0; k < 40; ++k) w.pulse(1000);
  return w;
}
// The flat 10 ms is long enough for a sync gap, but no edge follows it, which gives -1 rather than
// -2.
PulseWave constant() { return wave16().low_for(10000); }
// The one rise opens a frame, but there is no second rise to complete a width, so the count is 0.
PulseWave lone_pulse() { return wave16().low_for(5000).pulse(200).low_for(5000); }
PulseWave twelve() {
  return wave16()
      .low_for(5000)
      .frame({1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000, 2100, 2200})
      .low_for(5000);
}
// The limit is strict: 3000 us is still a channel, with value 3000 - 1520 = 1480, while 3020 us,
// one sample step more, ends the frame after its first channel.
PulseWave exactly_3ms() { return wave16().low_for(5000).frame({1500, 3000, 1500}).low_for(5000); }
PulseWave over_3ms() { return wave16().low_for(5000).frame({1500, 3020, 1500}).low_for(5000); }
PulseWave eight_bit() {
  return PulseWave(kRate, -100, 100).low_for(5000).frame({1520, 1020, 2020, 1500}).low_for(5000);
}
// The threshold follows the signal's offset: levels 1000 and 9000.
PulseWave offset() { return PulseWave(kRate, 1000, 9000).low_for(5000).frame({1300, 1700}).low_for(5000); }
// 8 kHz, full swing: (d - T) x ns passes 32 bits. The edges lie alternately
// 62499 and 41666 ns before their samples.
PulseWave low_rate_after(int64_t lead_us) {
  return PulseWave(8000, -32768, 32767)
      .low_for(lead_us)
      .pulse_with_edge(1500, 32767)
      .pulse_with_edge(1000, 16384)
      .pulse_with_edge(250, 32767)
      .low_for(5000);
}
PulseWave low_rate() { return low_rate_after(5000); }
// The frame lies 2.5 s into the window, past the 32-bit ns range.
PulseWave long_window() { return low_rate_after(2500000); }

struct DecodeCase {
  const char* name;
  int32_t rate;
  PulseWave (*build)();
  bool int16;
  // Zero or less means that no channel was decoded: 0 for a lone pulse, -1 for a gap without a
  // pulse, -2 for no gap. The values list is then empty.
  int32_t channel_count;
  std::vector<int32_t> values;  // value[1..channel_count]
};

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, ChannelsAndUntouchedSlots) {
  const DecodeCase& c = GetParam();
  const std::vector<uint8_t> bytes = window_bytes(c.build().samples(), c.int16);
  ChannelTable table = fresh_table();
  decode_pulse_train(window_view(bytes, c.int16), c.rate, table);

  ASSERT_EQ(table.channel_count, c.channel_count);
  for (int32_t k = 1; k <= kChannelSlots; ++k) {
    if (k <= c.channel_count) {
      EXPECT_EQ(table.value[k], c.values[static_cast<size_t>(k - 1)]) << "channel " << k;
      // The table is fresh and decoded into once, so both extremes must equal the single value.
      EXPECT_EQ(table.min[k], table.value[k]) << "channel " << k;
      EXPECT_EQ(table.max[k], table.value[k]) << "channel " << k;
    } else {
      EXPECT_EQ(table.value[k], kUntouched) << "channel " << k;
      EXPECT_EQ(table.min[k], INT32_MAX) << "channel " << k;
      EXPECT_EQ(table.max[k], INT32_MIN) << "channel " << k;
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Windows, DecodeTable,
    testing::Values(
        DecodeCase{"clean_eight_channels", kRate, clean_eight, true, 8, {0, -500, 500, -20, 80, 180, 280, -420}},
        DecodeCase{"width_truncates_to_whole_us", kRate, one_ns_short, true, 1, {-1}},
        DecodeCase{"edge_interpolated_between_samples", kRate, interpolated, true, 1, {-15}},
        DecodeCase{"first_sample_is_never_an_edge", kRate, high_first_sample, true, 3, {-420, -320, -220}},
        DecodeCase{"window_starts_inside_a_frame", kRate, inside_a_frame, true, 4, {180, -220, 80, -120}},
        DecodeCase{"pause_begun_before_the_window", kRate, pause_before_window, true, 3, {480, 380, 280}},
        DecodeCase{"no_sync_gap", kRate, steady_pulses, true, -2, {}},
        DecodeCase{"constant_signal_has_sync_but_no_pulse", kRate, constant, true, -1, {}},
        DecodeCase{"one_pulse_after_sync", kRate, lone_pulse, true, 0, {}},
        DecodeCase{"twelve_channels_stop_at_ten", kRate, twelve, true, 10,
                   {-420, -320, -220, -120, -20, 80, 180, 280, 380, 480}},
        DecodeCase{"exactly_3ms_is_a_channel_not_a_gap", kRate, exactly_3ms, true, 3, {-20, 1480, -20}},
        DecodeCase{"just_over_3ms_ends_the_frame", kRate, over_3ms, true, 1, {-20}},
        DecodeCase{"eight_bit_samples", kRate, eight_bit, false, 4, {0, -500, 500, -20}},
        DecodeCase{"offset_signal", kRate, offset, true, 2, {-220, 180}},
        DecodeCase{"low_rate_full_swing", 8000, low_rate, true, 2, {0, -541}},
        DecodeCase{"long_window", 8000, long_window, true, 2, {0, -541}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(PulseDecoder, ReturnsTheWindowLevelsAndThreshold) {
  const std::vector<uint8_t> bytes =
      window_bytes(PulseWave(kRate, 1000, 9000).low_for(5000).frame({1300, 1700}).samples(), true);
  ChannelTable table = fresh_table();
  const telemetry::DecoderLevels lv = decode_pulse_train(window_view(bytes, true), kRate, table);
  EXPECT_EQ(lv.window_min, 1000);
  EXPECT_EQ(lv.window_max, 9000);
  EXPECT_EQ(lv.threshold, 5000);
}

TEST(PulseDecoder, ThresholdTruncatesTowardZero) {
  // The extremes sum to -1, and -1 / 2 is 0 in C++; an arithmetic shift would give -1.
  const std::vector<uint8_t> bytes = window_bytes({-32768, 32767, -3, -2}, true);
  ChannelTable table = fresh_table();
  EXPECT_EQ(decode_pulse_train(window_view(bytes, true), kRate, table).threshold, 0);
}

TEST(PulseDecoder, EmptyWindowHasNoSync) {
  const std::vector<uint8_t> bytes;
  ChannelTable table = fresh_table();
  const telemetry::DecoderLevels lv = decode_pulse_train(window_view(bytes, true), kRate, table);
  EXPECT_EQ(table.channel_count, -2);
  EXPECT_EQ(lv.threshold, 0);
  // With no samples, the extremes keep their inverted starting values, so the minimum is above the
  // maximum.
  EXPECT_EQ(lv.window_min, INT32_MAX);
  EXPECT_EQ(lv.window_max, INT32_MIN);
}

TEST(PulseDecoder, ExtremesAccumulateAndShorterDecodesLeaveHigherSlots) {
  ChannelTable table = fresh_table();
  auto decode = [&table](const PulseWave& w) {
    const std::vector<uint8_t> bytes = window_bytes(w.samples(), true);
    decode_pulse_train(window_view(bytes, true), kRate, table);
  };
  decode(wave16().low_for(5000).frame({1500, 1600, 1700, 1800, 1900, 2000}).low_for(5000));
  ASSERT_EQ(table.channel_count, 6);

  decode(wave16().low_for(5000).frame({1400, 1700, 1600}).low_for(5000));
  ASSERT_EQ(table.channel_count, 3);
  // Channels 1 to 3 come from the second decode and 4 to 6 from the first. Channel 3 went from 180
  // to 80, so its minimum is 80 and its maximum stays 180.
  const int32_t values[] = {-120, 180, 80, 280, 380, 480};
  const int32_t mins[] = {-120, 80, 80, 280, 380, 480};
  const int32_t maxs[] = {-20, 180, 180, 280, 380, 480};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(table.value[k], values[k - 1]) << "channel " << k;
    EXPECT_EQ(table.min[k], mins[k - 1]) << "channel " << k;
    EXPECT_EQ(table.max[k], maxs[k - 1]) << "channel " << k;
  }

  // No sync: the count says so and every slot keeps what it had.
  const ChannelTable before = table;
  PulseWave steady = wave16();
  for (int k = 0; k < 20; ++k) steady.pulse(1000);
  decode(steady);
  EXPECT_EQ(table.channel_count, -2);
  for (int k = 1; k <= kChannelSlots; ++k) {
    EXPECT_EQ(table.value[k], before.value[k]);
    EXPECT_EQ(table.min[k], before.min[k]);
    EXPECT_EQ(table.max[k], before.max[k]);
  }
}

TEST(PulseDecoder, ReadsTheChosenChannelOfInterleavedFrames) {
  // Stereo: the pulse train on channel 0, a steady tone on channel 1.
  const std::vector<int32_t> train = wave16().low_for(5000).frame({1300, 1700}).low_for(5000).samples();
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < train.size(); ++i) {
    // The tone rises every 20 samples, or 400 us, so decoding it by mistake would find no sync gap
    // and the count of 2 below would fail.
    const std::vector<uint8_t> pair = window_bytes({train[i], (i / 10) % 2 ? 15000 : -15000}, true);
    bytes.insert(bytes.end(), pair.begin(), pair.end());
  }
  ChannelTable table = fresh_table();
  // Each frame is 4 bytes and the chosen sample starts at byte 0; the length counts frames, not
  // single samples.
  decode_pulse_train(base::WindowSamples{bytes.data(), static_cast<int32_t>(train.size()), 4, 0, true}, kRate, table);
  EXPECT_EQ(table.channel_count, 2);
  EXPECT_EQ(table.value[1], -220);
  EXPECT_EQ(table.value[2], 180);
}

}  // namespace
