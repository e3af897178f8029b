// The field order read from the first picture, where the container says
// progressive or nothing over the bitstream.
#include "media/field_order.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "tests/media/ffmpeg_fixture.h"

namespace {

using fixture::TempDir;

TEST(DecodedFieldOrder, FirstPictureDecidesWhereTheContainerDoesNot) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* encode;
    int expected;
  };
  // H.264 with B-frames holds pictures back for reordering; the interlaced
  // ones are coded as fields in frames, whose first picture carries the order.
  const std::string source = "-f lavfi -i testsrc=size=64x48:rate=25:duration=1 ";
  for (const Case c : {
           Case{"progressive.mkv", "-c:v libx264 -preset medium -bf 3", AV_FIELD_PROGRESSIVE},
           Case{"tff.mkv", "-vf setfield=tff -flags +ildct+ilme -c:v libx264 -x264opts tff=1 -bf 3", AV_FIELD_TT},
           Case{"bff.mkv", "-vf setfield=bff -flags +ildct+ilme -c:v libx264 -x264opts bff=1 -bf 3", AV_FIELD_BB},
           Case{"tff.ts", "-vf setfield=tff -flags +ildct+ilme -c:v libx264 -x264opts tff=1", AV_FIELD_TT},
       }) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    fixture::ffmpeg(source + c.encode + " -pix_fmt yuv420p " + fixture::quote(path));
    EXPECT_EQ(media::decoded_field_order(path, 0, AV_FIELD_UNKNOWN), c.expected);
    EXPECT_EQ(media::decoded_field_order(path, 0, AV_FIELD_PROGRESSIVE), c.expected);
    // An interlaced order the container names stands.
    EXPECT_EQ(media::decoded_field_order(path, 0, AV_FIELD_BT), AV_FIELD_BT);
  }
}

// A stream that opens on a picture that needs earlier ones (cut in the middle
// of a group of pictures) still gives the order of the first that decodes.
TEST(DecodedFieldOrder, StreamOpeningMidGroupStillDecides) {
  TempDir dir;
  const std::string whole = dir.file("whole.ts"), cut = dir.file("cut.ts");
  fixture::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25:duration=2 -vf setfield=tff -flags +ildct+ilme -c:v libx264 "
                  "-x264opts tff=1:keyint=10 -pix_fmt yuv420p " + fixture::quote(whole));
  // Cut past the first key frame: the stream starts on pictures that do not
  // decode, a later key frame brings its parameter sets again.
  ASSERT_EQ(fixture::run("tail -c +" + std::to_string(188 * 20 + 1) + " " + fixture::quote(whole) + " > " +
                         fixture::quote(cut)),
            0);
  EXPECT_EQ(media::decoded_field_order(cut, 0, AV_FIELD_UNKNOWN), AV_FIELD_TT);
}

}  // namespace
