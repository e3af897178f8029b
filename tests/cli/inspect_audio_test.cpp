// inspect's one pass over a stream, cut into blocks and runs on threads,
// reads every frame exactly as the renders read it: the same conditioned
// samples through the same decode, frame for frame, however many threads.
#include "cli/inspect_audio.h"

#include <gtest/gtest.h>

#include "base/audio_span.h"
#include "cli/audio_choice.h"
#include "cli/channel_clip.h"
#include "media/audio_streams.h"
#include "media/source_clip.h"
#include "signal/frame_outcomes.h"
#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

// What the module reads for frames 1..N-1: the channel as a render routes it
// to the module (chosen, surveyed and conditioned), read window after window
// from the start.
std::vector<sig::FrameDecode> render_reading(const std::string& path, const PClip& pictures, int channel) {
  cli::AudioOptions options;
  options.stream = 0;
  options.channel = channel;
  const cli::AudioRoute route = cli::route_audio(path, pictures, cli::AudioUse::pulse, options, "the gauges", true);
  cli::ChannelClip& clip = *route.channel_clip;
  const VideoInfo& vi = clip.GetVideoInfo();
  const int rate = vi.audio_samples_per_second;
  std::vector<int32_t> window(
      static_cast<size_t>(base::pulse_window_span(1, rate, vi.fps_numerator, vi.fps_denominator).count));
  telemetry::ChannelTable table = telemetry::initial_channel_table();
  std::vector<sig::FrameDecode> frames;
  for (int n = 1; n < vi.num_frames; ++n) {
    clip.read_samples(base::pulse_window_span(n, rate, vi.fps_numerator, vi.fps_denominator).start, window);
    sig::FrameDecode d;
    d.channel_count = sig::decode_window(window, rate, &table);
    for (int k = 1; k <= std::min(d.channel_count, telemetry::kMaxDecodedChannels); ++k)
      d.value[static_cast<size_t>(k)] = table.value[k];
    frames.push_back(d);
  }
  return frames;
}

TEST(InspectStream, ReadsEveryFrameAsTheRenderDoes) {
  TempDir dir;
  // Sticks sweeping, through AAC (so the conditioning has work at every
  // piece boundary), the train on both channels, the second inverted, and a
  // frame rate whose frames do not start on whole pieces.
  const std::string flight = dir.file("flight.mkv");
  ASSERT_EQ(fixture::run(std::string(QV_COMMAND_PATH) +
                         " synth --quiet --seconds 4 --size 64x48 --fps "
                         "30000/1001 --video-codec ffv1 -o " +
                         quote(flight)),
            0);
  const std::string copy = dir.file("aac.mkv");
  fixture::ffmpeg("-i " + quote(flight) + " -af 'pan=stereo|c0=c0|c1=-1*c0' -c:v copy -c:a aac -b:a 96k " +
                  quote(copy));

  Handle<media::SourceClip> source = media::SourceClip::open(copy);
  const PClip pictures(source.get());
  const VideoInfo& vi = source->GetVideoInfo();
  const media::AudioStreamInfo s = media::list_audio_streams(copy).at(0);
  const std::vector<sig::FrameDecode> want[] = {render_reading(copy, pictures, 1), render_reading(copy, pictures, 2)};
  ASSERT_EQ(want[0].size(), static_cast<size_t>(vi.num_frames - 1));
  for (const std::vector<sig::FrameDecode>& w : want)
    ASSERT_GT(std::count_if(w.begin(), w.end(), [](const sig::FrameDecode& d) { return d.channel_count == 8; }),
              vi.num_frames / 2);

  // 1: all on the caller's thread; 2: one worker, a block a run (several
  // blocks); 3 and 8: several runs a block, the last block part-filled.
  for (int threads : {1, 2, 3, 8}) {
    const std::vector<cli::ChannelFindings> found = cli::inspect_stream(copy, vi, s, threads);
    ASSERT_EQ(found.size(), 2u);
    for (int c = 0; c < 2; ++c) {
      ASSERT_TRUE(found[c].survey.has_train()) << threads << " threads, channel " << c + 1;
      ASSERT_EQ(found[c].frames.size(), want[c].size()) << threads << " threads";
      for (size_t i = 0; i < want[c].size(); ++i) {
        const sig::FrameDecode& got = found[c].frames[i];
        ASSERT_EQ(got.channel_count, want[c][i].channel_count)
            << threads << " threads, channel " << c + 1 << ", frame " << i + 1;
        EXPECT_EQ(got.value, want[c][i].value) << threads << " threads, channel " << c + 1 << ", frame " << i + 1;
      }
    }
  }
}

}  // namespace
