// What the three frame producers (calibration, gauges, Doppler) promise
// alike: a repeated request fetches no audio again and gives the same
// picture, the child's frames are never drawn on, and (for the pulse modes)
// frame 0 is the child's own picture with nothing fetched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gauge_example.h"
#include "overlay_fixture.h"

namespace {

using namespace telemetry_test;

enum class Mode { calibration, gauges, doppler };

std::vector<int32_t> eight_channels(int32_t p) { return {1770, 1520 - 10 * p, 1720, 1520, 1520, 1520, 1520, 1520}; }

struct Producer {
  const char* name;
  Mode mode;
  bool hands_out_the_childs_frame_zero = false;  // the calibration copies it first
};

// One clip for every mode: the fixture's pulse train, which the Doppler mode
// reads as any other sound. The gauge mode gets the worked example's surfaces.
struct ProducerFixture : OverlayFixture {
  explicit ProducerFixture(Mode mode) : OverlayFixture(kExampleW, kExampleH, 128, true, eight_channels) {
    if (mode == Mode::doppler) {
      filter = std::make_unique<filter::TelemetryOverlay>(clip_handle, 128, 40, 10, &env);
    } else if (mode == Mode::gauges) {
      filter->set_surfaces(std::make_unique<SurfaceTable>(example_table()));
    }
  }
};

class FrameProducer : public testing::TestWithParam<Producer> {};

TEST_P(FrameProducer, RepeatedRequestFetchesNothingMoreAndGivesTheSamePicture) {
  ProducerFixture fx(GetParam().mode);
  const PVideoFrame first = host::copy_frame(*fx.filter->GetFrame(4, &fx.env));
  const int32_t calls = fx.clip->get_audio_calls;
  EXPECT_EQ(calls, 1);
  const PVideoFrame again = fx.filter->GetFrame(4, &fx.env);
  EXPECT_EQ(fx.clip->get_audio_calls, calls);
  EXPECT_EQ(differing_pixels(*first, *again), 0);
  EXPECT_GT(differing_pixels(*first, *fx.input()), 0) << "the frame was drawn on";
}

TEST_P(FrameProducer, TheChildsFramesAreNeverWritten) {
  ProducerFixture fx(GetParam().mode);
  for (int n : {0, 2, 5}) fx.filter->GetFrame(n, &fx.env);
  for (int n : {0, 2, 5}) EXPECT_EQ(differing_pixels(*fx.clip->GetFrame(n, &fx.env), *fx.input()), 0) << n;
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameProducer,
                         testing::Values(Producer{"calibration", Mode::calibration}, Producer{"gauges", Mode::gauges},
                                         Producer{"doppler", Mode::doppler}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Doppler mode draws its reference line from frame 0 on; the pulse modes
// show frame 0 as it is.
class PulseFrameZero : public testing::TestWithParam<Producer> {};

TEST_P(PulseFrameZero, IsTheChildsPictureAndFetchesNothing) {
  ProducerFixture fx(GetParam().mode);
  const PVideoFrame out = fx.filter->GetFrame(0, &fx.env);
  if (GetParam().hands_out_the_childs_frame_zero) {
    EXPECT_EQ(out.get(), fx.clip->GetFrame(0, &fx.env).get());
  }
  EXPECT_EQ(differing_pixels(*out, *fx.input()), 0);
  EXPECT_EQ(fx.clip->get_audio_calls, 0);
  EXPECT_EQ(fx.filter->last_frame, -1);
  EXPECT_EQ(fx.filter->layout_done, 0);
  EXPECT_EQ(fx.filter->channels.min[1], INT32_MAX) << "the channel table is as constructed";
}

INSTANTIATE_TEST_SUITE_P(Modes, PulseFrameZero,
                         testing::Values(Producer{"calibration", Mode::calibration}, Producer{"gauges", Mode::gauges, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
