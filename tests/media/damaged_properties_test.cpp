// A damaged file's colour and field tags can hold numbers outside FFmpeg's
// enumerations (found by fuzzing the source); they read as unspecified.
#include <gtest/gtest.h>

#include "media/source_probe.h"

namespace {

TEST(DamagedProperties, NumbersOutsideTheEnumerationsReadAsUnspecified) {
  const media::SourceProbe probe =
      media::probe_source(QV_SOURCE_DIR "/tests/fuzz/media_source_fuzz/colour_space_out_of_range");
  const media::VideoProperties& p = probe.video_properties;
  EXPECT_EQ(p.matrix, 2) << "the file says 110";
  EXPECT_GE(p.range, 0);
  EXPECT_LE(p.range, 2);
  EXPECT_GE(p.primaries, 0);
  EXPECT_GE(p.transfer, 0);
  EXPECT_GE(p.field_order, 0);
  EXPECT_LE(p.field_order, 5);
}

}  // namespace
