#include <gtest/gtest.h>

#include <algorithm>

#include "media/ffmpeg_helpers.h"

namespace {

// FFmpeg's own count (one more than the CPUs, at most 16) up to 4 threads,
// half the CPUs and one beyond: never more than FFmpeg would start.
TEST(VideoDecoderThreads, FollowFfmpegUpToFourThenHalfTheCpus) {
  struct Case {
    int cpus, threads;
  };
  for (const Case c : {Case{1, 1}, Case{2, 3}, Case{3, 4}, Case{4, 4}, Case{6, 4}, Case{8, 5}, Case{15, 8},
                       Case{20, 11}, Case{32, 16}, Case{64, 16}, Case{256, 16}}) {
    EXPECT_EQ(media::video_decoder_threads(c.cpus), c.threads) << c.cpus << " CPUs";
    EXPECT_LE(c.threads, std::min(c.cpus + 1, 16));
  }
}

}  // namespace
