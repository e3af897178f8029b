// decode_frames asks only for the raw samples frames_raw_span promises, at
// any rate and frame rate, lossless or lossy (whose pieces take a wider
// context), and wherever a run of frames starts: inspect
// holds just those samples for each run it hands to a thread.
#include "signal/frame_decodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

TEST(FrameDecodes, ReadsOnlyInsideTheRawSpan) {
  struct Case {
    int32_t rate;
    sig::FrameRate fps;
  };
  const Case cases[] = {{8000, {25, 1}},  {22050, {30000, 1001}},  {44100, {24000, 1001}}, {48000, {60, 1}},
                        {48000, {25, 1}}, {96000, {120000, 1001}}, {192000, {50, 1}},      {44100, {1, 1}}};
  for (const Case& c : cases) {
    // Runs starting at every frame of a few seconds, so that a window starts
    // at every offset into a conditioning piece.
    for (int32_t first = 1; first <= 150; ++first) {
      for (const int32_t last : {first, first + 3}) {
        const sig::Coding coding = first % 2 ? sig::Coding::lossy : sig::Coding::lossless;
        int64_t lo = std::numeric_limits<int64_t>::max(), hi = std::numeric_limits<int64_t>::min();
        const sig::SampleReader raw = [&](int64_t start, std::span<int32_t> out) {
          lo = std::min(lo, start);
          hi = std::max(hi, start + static_cast<int64_t>(out.size()));
          std::fill(out.begin(), out.end(), 0);
        };
        std::vector<sig::FrameDecode> out(static_cast<size_t>(last - first + 1));
        sig::decode_frames(raw, c.rate, c.fps, first, last, out, nullptr, -1, coding);
        const base::AudioSpan span = sig::frames_raw_span(first, last, c.rate, c.fps);
        EXPECT_GE(lo, span.start) << c.rate << " Hz, " << c.fps.num << "/" << c.fps.den << ", frames " << first << ".."
                                  << last;
        EXPECT_LE(hi, span.start + span.count)
            << c.rate << " Hz, " << c.fps.num << "/" << c.fps.den << ", frames " << first << ".." << last;
        for (const sig::FrameDecode& d : out) EXPECT_LT(d.channel_count, 1);  // silence decodes nothing
      }
    }
  }
}

}  // namespace
