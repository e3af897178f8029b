#include <gtest/gtest.h>

#include <algorithm>

#include "media/ffmpeg_helpers.h"

namespace {

// FFmpeg's own count (one more than the CPUs, at most 16) up to 4 threads,
// a quarter of the CPUs beyond: never more than FFmpeg would start.
TEST(VideoDecoderThreads, FollowFfmpegUpToFourThenAQuarterOfTheCpus) {
  struct Case {
    int cpus, threads;
  };
  for (const Case c : {Case{1, 1}, Case{2, 3}, Case{3, 4}, Case{4, 4}, Case{15, 4}, Case{20, 5}, Case{32, 8},
                       Case{64, 16}, Case{256, 16}}) {
    EXPECT_EQ(media::video_decoder_threads(c.cpus), c.threads) << c.cpus << " CPUs";
    EXPECT_LE(c.threads, std::min(c.cpus + 1, 16));
  }
}

}  // namespace
