/*
 * Checks how numbered picture names are built from a printf-like pattern, first for a single name,
 * then for a whole frame range, where the file extension decides whether the pattern counts at
 * all.
 */
#include "media/image_pattern.h"

#include <gtest/gtest.h>

#include "media/media_error.h"
#include "media/writer.h"

namespace {

TEST(ImagePattern, ExpandsOneConversion) {
  struct Case {
    const char* pattern;
    int number;
    const char* name;
  };
  // The width is a minimum: 123456 keeps its six digits under %05d, and a doubled percent sign
  // comes out as one.
  for (Case c : {Case{"frame_%05d.png", 7, "frame_00007.png"}, Case{"f%d.png", 123, "f123.png"},
                 Case{"dir/%3d.png", 5, "dir/  5.png"}, Case{"100%%_%02d.png", 3, "100%_03.png"},
                 Case{"x%05d.png", 123456, "x123456.png"}})
    EXPECT_EQ(media::expand_pattern(c.pattern, c.number), c.name) << c.pattern;
}

TEST(ImagePattern, RefusesAnythingElse) {
  // "100%%.png" is refused because an escaped percent sign is no conversion, leaving none for the
  // number.
  for (const char* bad : {"frame.png", "a%s.png", "a%d_%d.png", "a%.png", "a%-5d.png", "a%x.png", "100%%.png"})
    EXPECT_THROW(media::expand_pattern(bad, 1), media::MediaError) << bad;
}

TEST(ImagePattern, OutputPathsByFrameNumber) {
  // Both ends of the range count, so 4 to 6 gives three names.
  EXPECT_EQ(media::output_paths("f_%03d.png", 4, 6), (std::vector<std::string>{"f_004.png", "f_005.png", "f_006.png"}));
  EXPECT_EQ(media::output_paths("one.png", 4, 4), (std::vector<std::string>{"one.png"}));
  EXPECT_EQ(media::output_paths("clip%d.mkv", 0, 9),
            (std::vector<std::string>{"clip%d.mkv"}));  // media files take % literally
  EXPECT_TRUE(media::writes_pictures("A.PNG"));
  EXPECT_FALSE(media::writes_pictures("a.mkv"));
  EXPECT_TRUE(media::writes_picture_sequence("a_%d.png"));
  EXPECT_FALSE(media::writes_picture_sequence("a.png"));
}

}  // namespace
