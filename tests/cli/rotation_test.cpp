// Rotated and mirrored footage: the gauges are drawn upright in the picture
// as displayed, and the output displays as the input does. With lossless RGB
// throughout, the output as a player shows it is, pixel for pixel, the
// render of an unrotated clip of the displayed size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/display_orientation.h"
#include "tests/cli/command_runner.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using fixture::quote;
using fixture::TempDir;

// Copies `in` into `out` (mov) with the video stream's display matrix set.
void remux_with_matrix(const std::string& in, const std::string& out, const std::array<int32_t, 9>& matrix) {
  AVFormatContext* input = nullptr;
  ASSERT_EQ(avformat_open_input(&input, in.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(input, nullptr), 0);
  AVFormatContext* output = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&output, nullptr, nullptr, out.c_str()), 0);
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    AVStream* s = avformat_new_stream(output, nullptr);
    ASSERT_GE(avcodec_parameters_copy(s->codecpar, input->streams[i]->codecpar), 0);
    s->codecpar->codec_tag = 0;
    s->time_base = input->streams[i]->time_base;
    if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      uint8_t* data = av_stream_new_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, sizeof matrix);
      ASSERT_NE(data, nullptr);
      std::memcpy(data, matrix.data(), sizeof matrix);
    }
  }
  ASSERT_GE(avio_open(&output->pb, out.c_str(), AVIO_FLAG_WRITE), 0);
  ASSERT_GE(avformat_write_header(output, nullptr), 0);
  AVPacket* p = av_packet_alloc();
  while (av_read_frame(input, p) >= 0) {
    av_packet_rescale_ts(p, input->streams[p->stream_index]->time_base, output->streams[p->stream_index]->time_base);
    p->pos = -1;
    ASSERT_GE(av_interleaved_write_frame(output, p), 0);
  }
  av_packet_free(&p);
  av_write_trailer(output);
  avio_closep(&output->pb);
  avformat_free_context(output);
  avformat_close_input(&input);
}

// Every frame as rgb24, through `filters` (none: "null"), without ffmpeg's
// own autorotation unless `autorotate`.
std::string frames_rgb(const std::string& path, const std::string& filters, bool autorotate = false) {
  std::string out;
  fixture::run("ffmpeg -nostdin -v error " + std::string(autorotate ? "" : "-noautorotate ") + "-i " + quote(path) +
                   " -vf " + (filters.empty() ? "null" : filters) + " -f rawvideo -pix_fmt rgb24 -",
               &out);
  return out;
}

std::string stream_entry(const std::string& path, const std::string& entries) {
  std::string out;
  fixture::run("ffprobe -v error -select_streams v:0 -show_entries " + entries + " -of csv=p=0 " + quote(path), &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == ',')) out.pop_back();
  return out;
}

const char* kSurfaces =
    " --surface left_aileron=1,-20,-25,25,-520,480 --surface right_aileron=1,-20,-25,25,480,-520"
    " --surface elevator=2,-20,-20,20,-520,480 --surface rudder=4,-20,-30,30,-520,480";

struct Turn {
  const char* name;
  const char* rotate;   // ffmpeg's rotate tag; empty: a matrix of our own
  base::DisplayOrientation o;
  const char* shown;    // the filters that show the stored picture as displayed
  bool ffmpeg_shows;    // this ffmpeg's autorotation applies the matrix
};

const Turn kTurns[] = {
    {"90", "270", {0, -1, 1, 0}, "transpose=clock", true},
    {"180", "180", {-1, 0, 0, -1}, "hflip,vflip", true},
    {"270", "90", {0, 1, -1, 0}, "transpose=cclock", true},
    {"mirrored", "", {-1, 0, 0, 1}, "hflip", false},
};

class Rotation : public testing::Test {
 protected:
  void SetUp() override {
    stored_ = dir_.file("stored.mkv");
    const clitest::Outcome s = clitest::quorvane(
        "synth -o " + quote(stored_) + " --seconds 1 --size 96x64 --fps 25 --video-codec ffv1 --quiet", dir_);
    ASSERT_EQ(s.exit_code, 0) << s.err;
  }
  // The input tagged with the turn's matrix (ffv1 in mov), and the same
  // pictures as displayed, untagged.
  std::string tagged(const Turn& t) {
    const std::string path = dir_.file(std::string("turned_") + t.name + ".mov");
    if (*t.rotate)
      fixture::ffmpeg("-i " + quote(stored_) + " -c copy -metadata:s:v:0 rotate=" + t.rotate + " " + quote(path));
    else
      remux_with_matrix(stored_, path, base::display_matrix(t.o));
    return path;
  }
  std::string upright(const Turn& t) {
    const std::string path = dir_.file(std::string("upright_") + t.name + ".mkv");
    fixture::ffmpeg("-i " + quote(stored_) + " -vf " + t.shown + " -c:v ffv1 -c:a copy " + quote(path));
    return path;
  }
  // Lossless RGB out: FFV1, or PNG in mov, which takes no FFV1.
  clitest::Outcome gauges(const std::string& in, const std::string& out, const std::string& extra = "") {
    const bool mov = out.size() > 4 && out.substr(out.size() - 4) == ".mov";
    const std::string codec = extra == "--overlay-only" ? "" : mov ? "--video-codec png " : "--video-codec ffv1 ";
    return clitest::quorvane("gauges -y " + codec + quote(in) + " -o " + quote(out) + kSurfaces + " " + extra, dir_);
  }

  TempDir dir_;
  std::string stored_;
};

TEST_F(Rotation, GaugesStandUprightInTheDisplayedPictureInEveryContainer) {
  for (const Turn& t : kTurns) {
    const std::string in = tagged(t);
    ASSERT_EQ(base::orientation_from_matrix(base::display_matrix(t.o))->describe(), t.o.describe());
    const std::string reference = dir_.file("reference.mkv");
    ASSERT_EQ(gauges(upright(t), reference).exit_code, 0);
    const std::string want = frames_rgb(reference, "");
    ASSERT_FALSE(want.empty());

    // mov keeps the stored pixels and the matrix.
    const std::string mov = dir_.file("out.mov");
    clitest::Outcome r = gauges(in, mov);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("upright"), std::string::npos) << t.name << ": " << r.err;
    EXPECT_EQ(stream_entry(mov, "stream=width,height"), "96,64") << t.name;
    EXPECT_EQ(frames_rgb(mov, t.shown) == want, true) << t.name << ": the mov as displayed";
    if (t.ffmpeg_shows) {
      EXPECT_EQ(frames_rgb(mov, "", true) == want, true) << t.name << ": ffmpeg's own autorotation";
    }
    EXPECT_EQ(stream_entry(mov, "stream_side_data=rotation"), stream_entry(in, "stream_side_data=rotation"))
        << t.name;

    // Matroska keeps no matrix here: the pictures are written upright, and said so.
    const std::string mkv = dir_.file("out.mkv");
    r = gauges(in, mkv);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("quorvane: the matroska output cannot hold the display matrix of '" + in + "' (" +
                         t.o.describe() + "), so its pictures are written upright\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(stream_entry(mkv, "stream=width,height"), t.o.transposed() ? "64,96" : "96,64") << t.name;
    EXPECT_EQ(frames_rgb(mkv, "") == want, true) << t.name << ": the upright mkv";
  }
}

TEST_F(Rotation, TheOverlayAloneLiesOverTheFootageInAllFourForms) {
  const Turn& t = kTurns[0];
  const std::string in = tagged(t);
  const std::string reference = dir_.file("reference.mkv");
  ASSERT_EQ(gauges(upright(t), reference, "--overlay-only").exit_code, 0);
  std::string want;
  fixture::run("ffmpeg -nostdin -v error -i " + quote(reference) + " -f rawvideo -pix_fmt rgba -", &want);
  struct Form {
    const char* name;
    bool keeps;
  };
  for (const Form& f : {Form{"o.mov", true}, Form{"o.webm", false}, Form{"o.mkv", false}, Form{"o_%02d.png", false}}) {
    const std::string out = dir_.file(f.name);
    const clitest::Outcome r = clitest::quorvane(
        "gauges -y --overlay-only " + quote(in) + " -o " + quote(out) + kSurfaces, dir_);
    ASSERT_EQ(r.exit_code, 0) << f.name << ": " << r.err;
    const std::string first = f.keeps || std::string(f.name).find('%') == std::string::npos ? out : dir_.file("o_00.png");
    EXPECT_EQ(r.err.find("written upright") != std::string::npos, !f.keeps) << f.name << ": " << r.err;
    EXPECT_EQ(stream_entry(first, "stream=width,height"), f.keeps ? "96,64" : "64,96") << f.name;
    EXPECT_EQ(stream_entry(first, "stream_side_data=rotation").empty(), !f.keeps) << f.name;
  }
  // The lossless one, as displayed, is the upright clip's overlay.
  std::string got;
  fixture::run("ffmpeg -nostdin -v error -i " + quote(dir_.file("o.mkv")) + " -f rawvideo -pix_fmt rgba -", &got);
  EXPECT_EQ(got == want, true);
}

}  // namespace
