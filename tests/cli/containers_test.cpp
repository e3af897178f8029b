// Every container a render writes, checked the same way: its default video
// (H.264 where it holds it), the field order where it stores one, the input's
// audio copied where it holds the codec, and the table in docs/command.md.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "media/container_table.h"
#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

// ffprobe's value; a transport stream lists its streams under its program too.
std::string probe(const std::string& path, const std::string& stream, const std::string& entry) {
  // Keeps the first line, or the whole text when there is no newline.
  const std::string all = fixture::probe(path, stream, entry);
  return all.substr(0, all.find('\n'));
}

// Reads the timecode tag of the first video stream as a bare value, without key or section lines.
// A file without the tag gives an empty string.
std::string timecode(const std::string& path) {
  std::string out;
  fixture::run("ffprobe -v error -select_streams v:0 -show_entries stream_tags=timecode -of "
               "default=noprint_wrappers=1:nokey=1 " + quote(path), &out);
  return out.substr(0, out.find('\n'));
}

// What one output extension is expected to hold. An empty field_order means that the order is not
// compared for that container.
struct Row {
  std::string extension, video, audio, field_order;
};

// One interlaced camera-like clip is rendered into nine containers, so the differences between
// rows come from the container alone. WebM holds neither H.264 nor AC-3, which is why its row
// expects both streams encoded anew.
TEST(Containers, InterlacedH264WithAc3GoesIntoEachAsItsTableSays) {
  TempDir dir;
  const std::string pcm = dir.file("flight.mkv"), in = dir.file("cam.mts");
  clitest::make_pulse_clip(pcm, 12, "64x48");
  fixture::ffmpeg("-i " + quote(pcm) + " -c:v libx264 -preset ultrafast -flags +ildct+ilme -x264opts tff=1 -c:a ac3 " +
                  quote(in));
  // Checks the source first: were it not stored top field first, the field orders expected below
  // would mean nothing.
  ASSERT_EQ(probe(in, "v:0", "field_order"), "tt");
  for (const Row& r : {Row{"mp4", "h264", "ac3", "tt"}, Row{"mov", "h264", "ac3", "tt"}, Row{"mkv", "h264", "ac3", "tt"},
                       Row{"webm", "vp9", "opus", ""}, Row{"ts", "h264", "ac3", "tt"}, Row{"mts", "h264", "ac3", "tt"},
                       Row{"m2ts", "h264", "ac3", "tt"}, Row{"nut", "h264", "ac3", ""}, Row{"avi", "h264", "ac3", "tt"}}) {
    const std::string out = dir.file("out." + r.extension);
    // The preset is an x264 setting, so it is left out for the WebM row, whose video is VP9.
    clitest::Outcome o =
        clitest::quorvane("calibrate " + quote(in) + " -o " + quote(out) + " --quiet" +
                              (r.video == "h264" ? " --preset ultrafast" : ""), dir);
    ASSERT_EQ(o.exit_code, 0) << r.extension << "\n" << o.err;
    // With --quiet a successful render must print nothing, so a stray warning fails the row too.
    EXPECT_EQ(o.err, "") << r.extension;
    EXPECT_EQ(probe(out, "v:0", "codec_name"), r.video) << r.extension;
    EXPECT_EQ(probe(out, "a:0", "codec_name"), r.audio) << r.extension;
    if (!r.field_order.empty()) {
      EXPECT_EQ(probe(out, "v:0", "field_order"), r.field_order) << r.extension;
    }
    // This is ffprobe's count of frames actually read, not a header's claim. It must equal the 12
    // frames of the source, so a lost or doubled frame shows.
    EXPECT_EQ(probe(out, "v:0", "nb_read_frames"), "12") << r.extension;
  }
  // PCM, which a transport stream does not hold, becomes AAC there.
  const std::string ts = dir.file("pcm.ts");
  // The source here is FFV1 with PCM, so H.264 in the result is the container's default and not a
  // copy of the input.
  ASSERT_EQ(clitest::quorvane("calibrate " + quote(pcm) + " -o " + quote(ts) + " --quiet --preset ultrafast", dir).exit_code, 0);
  EXPECT_EQ(probe(ts, "v:0", "codec_name"), "h264");
  EXPECT_EQ(probe(ts, "a:0", "codec_name"), "aac");
}

// HEVC in these containers can be tagged hev1 or hvc1, and QuickTime plays the latter. The codec
// has to be asked for, since the default there is H.264.
TEST(Containers, HevcInMp4AndMovIsTaggedHvc1) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 4, "64x48");
  for (const char* name : {"hevc.mp4", "hevc.mov"}) {
    const std::string out = dir.file(name);
    clitest::Outcome o = clitest::quorvane(
        "calibrate " + quote(in) + " -o " + quote(out) + " --quiet --video-codec libx265 --preset ultrafast", dir);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(probe(out, "v:0", "codec_tag_string"), "hvc1") << name;
    EXPECT_EQ(probe(out, "v:0", "nb_read_frames"), "4") << name;
  }
}

// The source starts at 01:00:00:00 and runs at 25 fps, so a part that starts at frame n must carry
// that timecode plus n frames. Frame 27 is one second and two frames, hence 01:00:01:02.
TEST(Containers, PartialRendersKeepTheTimecodeFromTheirFirstFrame) {
  TempDir dir;
  const std::string pcm = dir.file("flight.mkv"), in = dir.file("tc.mov");
  clitest::make_pulse_clip(pcm, 30, "64x48");
  fixture::ffmpeg("-i " + quote(pcm) + " -c:v libx264 -preset ultrafast -c:a pcm_s16le -timecode 01:00:00:00 " +
                  quote(in));
  struct Case {
    std::string options, timecode;
  };
  for (const Case& c : {Case{"--preset ultrafast", "01:00:00:00"}, Case{"--preset ultrafast --frames 10:20", "01:00:00:10"},
                        Case{"--preset ultrafast --start 1 --duration 0.2", "01:00:01:00"},
                        Case{"--overlay-only --frames 27:29", "01:00:01:02"}}) {
    const std::string out = dir.file("out.mov");
    // The cases share one output name, so -y is needed from the second on. --quiet is left out
    // because the timecode line is read from stderr below.
    clitest::Outcome o =
        clitest::quorvane("calibrate " + quote(in) + " -o " + quote(out) + " -y " + c.options, dir);
    ASSERT_EQ(o.exit_code, 0) << c.options << "\n" << o.err;
    EXPECT_EQ(o.err.find("warning"), std::string::npos) << c.options << "\n" << o.err;
    // The newline in the pattern ends the match right after the frame digits, so a longer value
    // cannot pass.
    EXPECT_NE(o.err.find("timecode " + c.timecode + "\n"), std::string::npos) << c.options << "\n" << o.err;
    EXPECT_EQ(timecode(out), c.timecode) << c.options;
  }
}

// Opus carries a codec delay, so the streams of a WebM need not start at the same instant. The
// starts are therefore compared with the input's own and not with zero; a shift in either one
// would move sound against picture.
TEST(Containers, WebmKeepsTheVideoStartAgainstTheAudio) {
  TempDir dir;
  const std::string pcm = dir.file("flight.mkv"), in = dir.file("in.webm");
  clitest::make_pulse_clip(pcm, 10, "64x48");
  fixture::ffmpeg("-i " + quote(pcm) + " -c:v libvpx-vp9 -deadline realtime -c:a libopus " + quote(in));
  for (const char* name : {"out.webm", "out.mkv"}) {
    const std::string out = dir.file(name);
    ASSERT_EQ(clitest::quorvane("calibrate " + quote(in) + " -o " + quote(out) + " --quiet", dir).exit_code, 0);
    EXPECT_EQ(probe(out, "v:0", "start_time"), probe(in, "v:0", "start_time")) << name;
    EXPECT_EQ(probe(out, "a:0", "start_time"), probe(in, "a:0", "start_time")) << name;
  }
}

// The docs' table is the writer's: a row per container, its extensions and defaults.
TEST(Containers, TheDocumentedTableIsTheWritersTable) {
  std::ifstream in(QV_SOURCE_DIR "/docs/command.md");
  std::stringstream text;
  text << in.rdbuf();
  for (const media::ContainerRow& row : media::container_table()) {
    std::string extensions = row.extensions, cells;
    // Splits a list such as "a, b" and wraps the names in backquotes, giving "`a`, `b`" as the
    // Markdown cell has it. The step of 2 skips the comma and the space; without a comma the last
    // name is taken and the loop ends.
    for (size_t at = 0; at < extensions.size();) {
      const size_t comma = extensions.find(", ", at);
      const std::string one = extensions.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      cells += (cells.empty() ? "`" : ", `") + one + "`";
      at = comma == std::string::npos ? extensions.size() : comma + 2;
    }
    // The row must match to the character, spacing included, and the newline searched for after it
    // rules out extra columns.
    const std::string line = "| " + cells + " | " + row.video + " | " + row.audio + " |";
    EXPECT_NE(text.str().find(line + "\n"), std::string::npos) << "docs/command.md lacks the row\n" << line;
  }
}

}  // namespace
