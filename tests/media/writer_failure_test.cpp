// A sink that fails on one of the writer's own threads, partway through a
// file: the failure reaches the caller, and nothing is left behind.
#include <gtest/gtest.h>

#include <string>

#include "media/media_error.h"
#include "media/sinks.h"
#include "media/writer.h"
#include "tests/media/ffmpeg_fixture.h"
#include "tests/support/memory_clip.h"

namespace {

using fixture::TempDir;

enum class Step { prepare, encode, close };

// A real container sink that throws at the given step of the given frame.
class FailingSink final : public media::Sink {
 public:
  // Takes ownership of the real sink. Calls it does not fail go straight through, so a real
  // container is being written when the failure comes.
  FailingSink(std::unique_ptr<media::Sink> real, Step step, int frame)
      : real_(std::move(real)), step_(step), frame_(frame) {}

  media::PassThrough prepare(const PVideoFrame& f, const media::FrameOrigin& o) override {
    // The comparison is made before the counter moves, so frame counts from zero: with 3, three
    // calls pass and the fourth throws. The step is tested first, so the counter stays at 0 in the
    // other cases.
    if (step_ == Step::prepare && prepared_++ == frame_) throw media::MediaError("the disk is full");
    return real_->prepare(f, o);
  }
  void encode(const PVideoFrame& f, media::PassThrough& pass, const std::vector<uint8_t>& audio) override {
    if (step_ == Step::encode && encoded_++ == frame_) throw media::MediaError("the disk is full");
    real_->encode(f, pass, audio);
  }
  void close(const std::function<bool()>& stopping) override {
    // Throws before the real sink's close is reached, so that sink is still unclosed when the
    // writer has to clean up. The frame number plays no part here.
    if (step_ == Step::close) throw media::MediaError("the disk is full");
    real_->close(stopping);
  }
  void commit(bool overwrite) override { real_->commit(overwrite); }
  std::string description() const override { return real_->description(); }

 private:
  std::unique_ptr<media::Sink> real_;
  Step step_;
  int frame_;
  int prepared_ = 0, encoded_ = 0;
};

struct FailureCase {
  const char* name;
  Step step;
  int frame;
};

class WriterThreadFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(WriterThreadFailure, ReachesTheCallerAndLeavesNothing) {
  const FailureCase& c = GetParam();
  TempDir dir;
  const int frames = 12;
  // 8000 Hz at 25 fps is 320 sample frames a picture, 3840 for the 12. Two 16-bit channels take 4
  // bytes a sample frame, hence the 320 * 4 bytes in each write.
  const VideoInfo vi = test_support::rgb32_info(64, 32, 25, 1, frames, 8000, SAMPLE_INT16, 2, frames * 320);
  const std::string path = dir.file("out.mkv");
  {
    auto writer = media::make_queued_writer(
        std::make_unique<FailingSink>(media::make_container_sink(path, vi, 0, {}), c.step, c.frame), {});
    bool failed = false;
    // A failure on another thread may surface in a later write or only in finish, so one try block
    // covers both.
    try {
      for (int n = 0; n < frames; ++n)
        writer->write(test_support::pattern_frame(vi, n + 1), std::vector<uint8_t>(320 * 4, 0));
      writer->finish();
    } catch (const media::MediaError& e) {
      failed = true;
      EXPECT_STREQ(e.what(), "the disk is full");
    }
    EXPECT_TRUE(failed) << "the sink's failure was not reported";
    EXPECT_FALSE(fixture::exists(path));
  }
  // Looked at after the inner block, once the writer is destroyed. Listing the directory also
  // catches a leftover under another name, which the check on the path alone would miss.
  EXPECT_TRUE(dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, WriterThreadFailure,
                         testing::Values(FailureCase{"picture_thread", Step::prepare, 3},
                                         FailureCase{"encode_thread", Step::encode, 3},
                                         FailureCase{"closing", Step::close, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
