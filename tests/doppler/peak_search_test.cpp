#include "doppler/peak_search.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tests/doppler/synthetic_window.h"

using namespace doppler;

namespace {

struct RangeCase {
  int32_t ref_bin, last_bin, lo, hi;
};

TEST(SearchRange, FourFifthsUpToSixFifthsCutToTheSpectrum) {
  const RangeCase cases[] = {
      {100, 512, 80, 120},         // bins 80 to 119
      {7, 512, 5, 8},              // 28/5 = 5, 42/5 = 8
      {1, 512, 0, 1},              // bin 0 alone
      {4, 512, 3, 4},              //
      {0, 512, 0, 0},              // empty
      {-2, 512, 0, 0},             // -1 .. -2: empty, nothing below bin 0
      {-100, 512, 0, 0},           // -80 .. -120: empty
      {120, 128, 96, 129},         // 144 cut to the last bin, 128 inclusive
      {1000, 128, 0, 0},           // wholly past the spectrum
      {INT32_MAX, 1 << 19, 0, 0},  // 4 x ref_bin would overflow 32 bits
      {INT32_MIN, 1 << 19, 0, 0},
      {536870911, 1 << 30, 429496728, 644245093},  // 6 x ref_bin needs more than 32 bits
  };
  for (const RangeCase& c : cases) {
    const BinRange r = search_range(c.ref_bin, c.last_bin);
    EXPECT_EQ(r.lo, c.lo) << "ref_bin " << c.ref_bin << " last " << c.last_bin;
    EXPECT_EQ(r.hi, c.hi) << "ref_bin " << c.ref_bin << " last " << c.last_bin;
  }
}

std::vector<kiss_fft_cpx> flat_spectrum(size_t bins, double level) {
  return std::vector<kiss_fft_cpx>(bins, kiss_fft_cpx{level, 0.0});
}

TEST(StrongestBin, EqualPowersGiveTheLowerBin) {
  auto spectrum = flat_spectrum(257, 0.0);
  spectrum[95] = {0.0, -3.0};  // the same power in another phase
  spectrum[90] = {3.0, 0.0};
  spectrum[110] = {-3.0, 0.0};
  EXPECT_EQ(strongest_bin(spectrum, 100), 90);
}

TEST(StrongestBin, FlatSpectrumGivesTheRangesFirstBin) { EXPECT_EQ(strongest_bin(flat_spectrum(257, 1.0), 100), 80); }

TEST(StrongestBin, ZeroPowerNeverWins) {
  auto spectrum = flat_spectrum(257, 0.0);
  EXPECT_EQ(strongest_bin(spectrum, 100), 0);  // 0, not lo
  spectrum[79] = {1e6, 0.0};
  spectrum[120] = {1e6, 0.0};
  EXPECT_EQ(strongest_bin(spectrum, 100), 0) << "only bins outside the range have power";
}

TEST(StrongestBin, NegativeReferenceReadsNothing) {
  EXPECT_EQ(strongest_bin(flat_spectrum(257, 5.0), -100), 0);
  EXPECT_EQ(strongest_bin({}, 100), 0);
}

struct WindowCase {
  const char* what;
  int32_t fft_size;
  int32_t ref_bin;
  std::vector<Tone> tones;
  int32_t peak;
};

TEST(SearchPeak, SyntheticWindows) {
  const WindowCase cases[] = {
      {"tone inside the range", 1024, 100, {{107, 8000.0}}, 107},
      {"lowest bin of the range", 1024, 100, {{80, 8000.0}}, 80},
      {"last bin of the range", 1024, 100, {{119, 8000.0}}, 119},
      {"bin 120 loses to a weaker tone", 1024, 100, {{120, 20000.0}, {85, 500.0}}, 85},
      {"bin 79 loses to a weaker tone", 1024, 100, {{79, 20000.0}, {118, 500.0}}, 118},
      {"stronger of two tones in range", 1024, 100, {{90, 3000.0}, {110, 6000.0}}, 110},
      {"silence", 1024, 100, {}, 0},
      {"range past the spectrum, Nyquist bin read", 256, 120, {{128, 8000.0}}, 128},
      {"range past the spectrum, tone below it", 256, 120, {{100, 8000.0}}, 100},
      {"range wholly past the spectrum", 256, 500, {{128, 8000.0}}, 0},
      {"negative reference", 1024, -100, {{100, 8000.0}}, 0},
      {"reference 0: empty range", 1024, 0, {{1, 8000.0}}, 0},
      {"smallest transform", 2, 2, {{1, 8000.0}}, 1},
      {"large transform", 1 << 13, 3000, {{3333, 8000.0}}, 3333},
  };
  for (const WindowCase& c : cases) {
    // A window longer than the transform: only the first fft_size samples count.
    const auto bytes = tone_bytes(c.fft_size + c.fft_size / 2, c.fft_size, c.tones);
    const PeakSearch found = search_peak(mono16(bytes), c.fft_size, c.ref_bin);
    EXPECT_TRUE(found.transformed) << c.what;
    EXPECT_EQ(found.peak, c.peak) << c.what;
  }
}

TEST(SearchPeak, OnlyTheFirstTransformLengthOfTheWindowCounts) {
  // Silence for fft_size samples, then a loud tone: the tone lies outside what is transformed.
  auto bytes = tone_bytes(3072, 1024, {{100, 8000.0}});
  std::fill(bytes.begin(), bytes.begin() + 2 * 1024, uint8_t{0});
  EXPECT_EQ(search_peak(mono16(bytes), 1024, 100).peak, 0);
}

TEST(SearchPeak, ReadsTheFirstChannelOnly) {
  // Stereo: the tone on channel 0; channel 1 holds a constant that has no power in the range.
  const auto bytes = tone_bytes(1024, 1024, {{97, 4000.0}}, 2, 30000);
  const base::WindowSamples samples{bytes.data(), 1024, 4, 0, true};
  EXPECT_EQ(search_peak(samples, 1024, 100).peak, 97);
}

TEST(SearchPeak, EightBitWindow) {
  std::vector<uint8_t> bytes(512);
  for (int32_t m = 0; m < 512; ++m) {
    bytes[static_cast<size_t>(m)] =
        static_cast<uint8_t>(128 + std::lround(100 * std::cos(2 * std::numbers::pi * 19 * m / 512)));
  }
  const base::WindowSamples samples{bytes.data(), 512, 1, 0, false};
  EXPECT_EQ(search_peak(samples, 512, 20).peak, 19);
}

TEST(SearchPeak, NoConfigurationGivesPeakZero) {
  // An odd length has no real-input configuration; the search must not crash.
  const auto bytes = tone_bytes(16, 3, {{1, 8000.0}});
  for (int32_t size : {0, 1, 3}) {
    const PeakSearch found = search_peak(mono16(bytes), size, 1);
    EXPECT_FALSE(found.transformed) << size;
    EXPECT_EQ(found.peak, 0) << size;
  }
}

}  // namespace
