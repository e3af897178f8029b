// The synthesised pulse train against the real decoder: every width written
// comes back to within a microsecond, whatever the level, offset, polarity
// and rate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "filter/host_interface.h"
#include "base/window_samples.h"
#include "synth/flight_audio.h"
#include "telemetry/pulse_decoder.h"

using namespace telemetry;

namespace {

struct DecodeCase {
  int32_t rate;
  int32_t sample_type;
  int32_t audio_channels;
  double level;
  double offset;
  bool inverted;
  int32_t tolerance_us;
};

std::string describe(const DecodeCase& c) {
  return std::to_string(c.rate) + " Hz type " + std::to_string(c.sample_type) + " level " + std::to_string(c.level) +
         " offset " + std::to_string(c.offset) + (c.inverted ? " inverted" : "");
}

// Decodes the window of `len` sample frames from `first` and checks the
// result against the frame the train says a decoder must find there.
void expect_decode_matches(const synth::FlightAudio& audio, int64_t first, int32_t len, int32_t tolerance_us,
                           const std::string& what) {
  std::vector<uint8_t> buf(static_cast<size_t>(len) * static_cast<size_t>(audio.bytes_per_sample_frame()));
  audio.fill(first, len, buf.data());
  const base::WindowSamples samples{buf.data(), len, audio.bytes_per_sample_frame(), 0,
                              audio.params().sample_type == SAMPLE_INT16};
  ChannelTable table;
  for (int k = 1; k <= kChannelSlots; ++k) table.neutral[k] = kNeutralPulseUs;
  telemetry::decode_pulse_train(samples, audio.params().rate, table);

  const synth::PulseTrain& train = audio.train();
  const double us = 1e6 / audio.params().rate;
  const int64_t f = train.decoded_frame(static_cast<double>(first) * us, static_cast<double>(first + len - 1) * us);
  ASSERT_GE(f, 0) << what << ": the window holds no complete frame";
  const int32_t expected_count = std::min(train.params().channels, kMaxDecodedChannels);
  ASSERT_EQ(table.channel_count, expected_count) << what << " at " << first;
  for (int32_t k = 1; k <= expected_count; ++k) {
    const int32_t written = train.width_us(f, k);
    const int32_t decoded = table.value[k] + kNeutralPulseUs;
    EXPECT_LE(std::abs(decoded - written), tolerance_us) << what << " at " << first << ", channel " << k;
  }
}

TEST(SynthPulseDecode, EveryWidthComesBackWithinAMicrosecond) {
  const DecodeCase cases[] = {
      {44100, SAMPLE_INT16, 1, 0.5, 0.0, false, 1},
      {48000, SAMPLE_INT16, 1, 0.5, 0.0, false, 1},
      {44100, SAMPLE_INT16, 2, 0.9, 0.0, true, 1},
      {48000, SAMPLE_INT16, 2, 0.9, 0.0, true, 1},
      {44100, SAMPLE_INT16, 2, 0.1, 0.3, false, 1},
      {48000, SAMPLE_INT16, 2, 0.1, -0.4, true, 1},
      {44100, SAMPLE_INT16, 1, 0.02, -0.4, false, 1},
      {48000, SAMPLE_INT16, 1, 0.02, 0.3, true, 1},
      {44100, SAMPLE_INT16, 2, 1.0, 0.0, false, 1},
      {48000, SAMPLE_INT16, 2, 0.6, 0.35, true, 1},
      // Eight bits give about a hundredth of the resolution; a quantised
      // edge moves by a fraction of a sample.
      {44100, SAMPLE_INT8, 1, 0.9, 0.0, false, 2},
      {48000, SAMPLE_INT8, 2, 0.9, 0.05, true, 2},
  };
  for (const auto& c : cases) {
    synth::AudioParams p;
    p.rate = c.rate;
    p.sample_type = c.sample_type;
    p.channels = c.audio_channels;
    p.pulse.level = c.level;
    p.pulse.offset = c.offset;
    p.pulse.inverted = c.inverted;
    const synth::FlightAudio audio(p);
    // Two frames' worth at 25 frames per second, as the filter's window, at
    // starts that put the edges at every fraction of a sample.
    const int32_t len = 2 * (c.rate / 25);
    for (int64_t first = 0; first < 10 * c.rate; first += 3001) {
      expect_decode_matches(audio, first, len, c.tolerance_us, describe(c));
    }
  }
}

TEST(SynthPulseDecode, FixedWidthsAcrossTheTravelIncludingTheEnds) {
  synth::AudioParams p;
  p.rate = 44100;
  p.channels = 1;
  p.pulse.fixed_widths = {1000, 2000, 1001, 1999, 1520, 1519, 1234, 1777};
  const synth::FlightAudio audio(p);
  for (int64_t first = 0; first < 44100; first += 1153) expect_decode_matches(audio, first, 3528, 1, "fixed widths");
}

TEST(SynthPulseDecode, TwelveChannelsDecodeTheFirstTen) {
  for (int32_t rate : {44100, 48000}) {
    synth::AudioParams p;
    p.rate = rate;
    p.channels = 1;
    p.pulse.channels = 12;
    const synth::FlightAudio audio(p);
    for (int64_t first = 0; first < rate * 4; first += 4999) expect_decode_matches(audio, first, rate / 10, 1, "12 ch");
  }
}

}  // namespace
