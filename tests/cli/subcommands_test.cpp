// Each subcommand end to end: the file it writes is what ffprobe says it is.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/cli/command_runner.h"

namespace {

using fixture::probe;
using fixture::quote;
using fixture::TempDir;

// Frame size, frame rate, sample rate and channel count are fixed inside expect_output, so a clip
// of another shape cannot be checked with it unchanged.
struct Expected {
  const char* video;
  const char* audio;  // "" when the output has no audio
  int frames;
};

// These are all EXPECTs, so one wrong property does not hide the others; `what` tells which table
// row failed.
void expect_output(const std::string& path, const Expected& want, const std::string& what) {
  EXPECT_EQ(probe(path, "v:0", "codec_name"), want.video) << what;
  EXPECT_EQ(probe(path, "v:0", "width"), "64") << what;
  EXPECT_EQ(probe(path, "v:0", "height"), "48") << what;
  EXPECT_EQ(probe(path, "v:0", "r_frame_rate"), "25/1") << what;
  // nb_read_frames is the number of frames ffprobe actually read, not a count the container
  // states, so a file with a wrong header cannot pass on its claim.
  EXPECT_EQ(probe(path, "v:0", "nb_read_frames"), std::to_string(want.frames)) << what;
  EXPECT_EQ(probe(path, "a:0", "codec_name"), want.audio) << what;
  if (*want.audio) {
    EXPECT_EQ(probe(path, "a:0", "sample_rate"), "48000") << what;
    EXPECT_EQ(probe(path, "a:0", "channels"), "2") << what;
  }
}

TEST(Subcommands, EachWritesTheClipFfprobeConfirms) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 8);
  struct Case {
    std::string args, output;
    Expected want;
    // The default lets rows without a script leave it out. The run rows wrap theirs in single
    // quotes so that parentheses and commas reach the program as one argument.
    std::string tail = "";  // after INPUT -o OUTPUT
  };
  // The leading space is needed because this is appended straight to a subcommand name or an
  // option value.
  const std::string surface = " --surface elevator=3,0,-30,30,-400,400 --surface rudder=1,0,-45,45,-420,380";
  // Rows without --video-codec expect h264. The input's pcm_s16le is expected in mkv, nut and mov,
  // while mp4 expects aac. Frame ranges include both ends: 2:5 writes frames 2, 3, 4 and 5, hence
  // 4 out of the clip's 8.
  for (const Case& c : {
           Case{"calibrate", "cal.mkv", {"h264", "pcm_s16le", 8}},
           Case{"gauges" + surface, "gauges.mp4", {"h264", "aac", 8}},
           Case{"gauges --text-size 0 --video-codec ffv1" + surface, "gauges.nut", {"ffv1", "pcm_s16le", 8}},
           Case{"doppler --ref-bin 85 --fft-exp 12 --crf 30 --preset ultrafast",
                "doppler.mov",
                {"h264", "pcm_s16le", 8}},
           Case{"run --video-codec ffv1", "run.mkv", {"ffv1", "pcm_s16le", 8}, "'Doppler(96, 85, 12)'"},
           Case{"run --frames 2:5", "part.mkv", {"h264", "pcm_s16le", 4}, "'QuorvaneCalibrate()'"},
       }) {
    // The directory is shared by all rows, so each needs its own output name: an existing file is
    // refused without -y.
    const std::string out = dir.file(c.output);
    clitest::Outcome r = clitest::quorvane(c.args + " " + quote(in) + " -o " + quote(out) + " --quiet " + c.tail, dir);
    // Stops here on failure, since probing an output that was not written would only bury the
    // error text.
    ASSERT_EQ(r.exit_code, 0) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err, "") << c.args;  // --quiet: nothing on a success
    expect_output(out, c.want, c.args);
  }
}

// Without --quiet a success ends with one summary line, and a pulse-mode
// render with the line that tells on how many frames the train decoded.
TEST(Subcommands, SummaryLineSaysWhatWasWritten) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 3);
  clitest::Outcome r =
      clitest::quorvane("calibrate " + quote(in) + " -o " + quote(dir.file("o.mkv")) + " --video-codec ffv1", dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The whole of stderr is compared, so an extra line or another order fails too. The two counts
  // differ on purpose: 3 frames are written, but the train line speaks of 2 analysed ones.
  EXPECT_EQ(r.err, "wrote " + dir.file("o.mkv") +
                       ": 3 frames, 64x48, 25/1 fps, ffv1 bgr0, pcm_s16le 48000 Hz 2 ch copied\n"
                       "quorvane: pulse train decoded on all 2 analysed frames\n");
}

// Every input sample format reaches the plugin; the output keeps the input's
// own audio, sample for sample: copied where the container takes the codec,
// otherwise encoded (8-bit stays 8-bit, everything else becomes 16-bit).
TEST(Subcommands, EveryInputSampleFormatIsRendered) {
  // codec and extra together form the audio arguments for the input clip; container is the input's
  // extension only, as the output is an mkv in every row.
  struct Case {
    const char* codec;
    const char* extra;
    const char* container;
    const char* out_audio;
  };
  // Planar 16-bit is the one row whose codec name changes on the way, to pcm_s16le. The wavpack
  // rows differ only in sample format, float against 32-bit integer.
  for (Case c : {Case{"pcm_u8", "", "mkv", "pcm_u8"}, Case{"pcm_s16le", "", "mkv", "pcm_s16le"},
                 Case{"pcm_s32le", "", "mkv", "pcm_s32le"}, Case{"pcm_f32le", "", "mkv", "pcm_f32le"},
                 Case{"pcm_f64le", "", "nut", "pcm_f64le"}, Case{"pcm_s16le_planar", "", "nut", "pcm_s16le"},
                 Case{"wavpack", "-sample_fmt fltp", "mkv", "wavpack"},
                 Case{"wavpack", "-sample_fmt s32p", "mkv", "wavpack"}}) {
    // A fresh directory per row, because the names in.mkv and out.mkv recur.
    TempDir dir;
    const std::string in = dir.file(std::string("in.") + c.container);
    clitest::make_pulse_clip(in, 4, "64x48", std::string(c.codec) + " " + c.extra);
    const std::string out = dir.file("out.mkv");
    clitest::Outcome r =
        clitest::quorvane("calibrate --quiet --video-codec ffv1 " + quote(in) + " -o " + quote(out), dir);
    ASSERT_EQ(r.exit_code, 0) << c.codec << " " << c.extra << "\n" << r.err;
    expect_output(out, {"ffv1", c.out_audio, 4}, std::string(c.codec) + " " + c.extra);
    // An encoded stream spans the frames written, silent where the input's
    // audio ends sooner.
    const std::vector<uint8_t> written = fixture::decode_audio(out, "f64le"), given = fixture::decode_audio(in, "f64le");
    // Must be an ASSERT: std::equal below reads given.size() bytes from written and would run past
    // its end if that were shorter.
    ASSERT_GE(written.size(), given.size()) << c.codec << " " << c.extra;
    // Both sides were decoded to 64-bit floats, which hold 8-, 16- and 32-bit integers and 32-bit
    // floats exactly, so equal bytes mean equal samples.
    EXPECT_TRUE(std::equal(given.begin(), given.end(), written.begin())) << c.codec << " " << c.extra;
    // A 0.0 sample is eight zero bytes, so silence can be tested bytewise. With equal lengths the
    // range is empty and the check passes.
    EXPECT_TRUE(std::all_of(written.begin() + static_cast<std::ptrdiff_t>(given.size()), written.end(),
                            [](uint8_t b) { return b == 0; }))
        << c.codec << " " << c.extra;
  }
}

TEST(Subcommands, PngSequenceAndSinglePicture) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 6);
  // The pattern is filled with the source frame number, not a count from the first picture
  // written: 3:5 gives g_003 to g_005.
  clitest::Outcome r = clitest::quorvane("gauges --quiet --surface elevator=3,0,-30,30,-400,400 " + quote(in) + " -o " +
                                             quote(dir.file("g_%03d.png")) + " --frames 3:5",
                                         dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // A name without a pattern takes one picture, so the range is narrowed to a single frame.
  r = clitest::quorvane("calibrate --quiet " + quote(in) + " -o " + quote(dir.file("one.png")) + " --frames 4:4", dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Comparing the full listing, input included, also catches stray files left behind.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"g_003.png", "g_004.png", "g_005.png", "in.mkv", "one.png"}));
  EXPECT_EQ(probe(dir.file("one.png"), "v:0", "codec_name"), "png");
  EXPECT_EQ(probe(dir.file("g_004.png"), "v:0", "width"), "64");
}

TEST(Subcommands, OverwritesOnlyWithY) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 3);
  const std::string out = dir.file("out.mkv");
  const std::string args = "calibrate --quiet --video-codec ffv1 " + quote(in) + " -o " + quote(out);
  // This run creates the file that the identical command below must refuse to replace.
  ASSERT_EQ(clitest::quorvane(args, dir).exit_code, 0);
  EXPECT_EQ(clitest::quorvane(args, dir).exit_code, 1);
  clitest::Outcome r = clitest::quorvane(args + " -y --frames 0:1", dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The first run wrote 3 frames and 0:1 selects 2, so a count of 2 shows the file was really
  // replaced.
  EXPECT_EQ(probe(out, "v:0", "nb_read_frames"), "2");
}

}  // namespace
