// Every file reaches its final name through a temporary file of its own and
// a rename that never replaces without being asked to.
#include "media/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/support/memory_clip.h"
#include "media/media_error.h"
#include "media/writer.h"
#include "tests/media/ffmpeg_fixture.h"

namespace {

using fixture::TempDir;

using fixture::read_file;
using fixture::write_file;

// Two runs writing the same new name without overwrite: the first wins, the
// second fails and leaves the first's file as it was.
TEST(TempOutput, TwoWritersOfOneNewNameDoNotBothSucceed) {
  TempDir dir;
  const std::string out = dir.file("out.csv");
  media::TempOutput first = media::write_temp_file(out, [](std::ostream& o) { o << "first\n"; });
  media::TempOutput second = media::write_temp_file(out, [](std::ostream& o) { o << "second\n"; });
  EXPECT_NE(first.path(), second.path());
  first.commit(false);
  EXPECT_THROW(second.commit(false), media::MediaError);
  EXPECT_EQ(read_file(out), "first\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.csv"});
}

// A fill that throws leaves nothing: not the final name, not the temporary one.
TEST(TempOutput, AFailedFillLeavesNothing) {
  TempDir dir;
  EXPECT_THROW(media::write_whole_file(dir.file("out.csv"), false,
                                       [](std::ostream& o) {
                                         o << "half";
                                         throw std::runtime_error("stop");
                                       }),
               std::runtime_error);
  EXPECT_TRUE(dir.entries().empty());
}

// The names a fixed-suffix temporary would have clobbered stay as they were.
TEST(TempOutput, TheTemporaryNameIsNeverAFixedOne) {
  TempDir dir;
  write_file(dir.file("victim.txt"), "keep me\n");
  write_file(dir.file("leftover.csv.part"), "someone else's\n");
  ASSERT_EQ(symlink(dir.file("victim.txt").c_str(), dir.file("out.csv.part").c_str()), 0);
  media::write_whole_file(dir.file("out.csv"), false, [](std::ostream& o) { o << "rows\n"; });
  media::write_whole_file(dir.file("leftover.csv"), false, [](std::ostream& o) { o << "rows\n"; });
  EXPECT_EQ(read_file(dir.file("victim.txt")), "keep me\n");
  EXPECT_EQ(read_file(dir.file("leftover.csv.part")), "someone else's\n");
  EXPECT_EQ(read_file(dir.file("out.csv")), "rows\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"leftover.csv", "leftover.csv.part", "out.csv", "out.csv.part",
                                                     "victim.txt"}));
}

// All or none: one name taken before the commit undoes the ones before it.
TEST(TempOutput, CommitAllPutsEveryFileOrNone) {
  for (bool overwrite : {false, true}) {
    TempDir dir;
    std::vector<media::TempOutput> files;
    for (const char* name : {"a", "b", "c", "d"})
      files.push_back(media::write_temp_file(dir.file(name), [&](std::ostream& o) { o << name; }));
    if (overwrite) {
      ASSERT_EQ(mkdir(dir.file("c").c_str(), 0755), 0);  // a folder is never replaced
    } else {
      write_file(dir.file("c"), "taken");
    }
    EXPECT_THROW(media::commit_all(files, overwrite), media::MediaError);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"c"}) << "overwrite " << overwrite;
  }
}

// A PNG sequence whose later name is taken while it is written leaves none
// of its pictures.
TEST(TempOutput, PngSequenceLeavesNothingWhenOneNameIsTaken) {
  TempDir dir;
  VideoInfo vi = test_support::rgb32_info(16, 8, 25, 1, 5, 0, SAMPLE_INT16, 0, 0);
  auto writer = media::Writer::create(dir.file("s_%04d.png"), vi, 0, {});
  for (int n = 0; n < 5; ++n) writer->write(test_support::pattern_frame(vi, n), {});
  write_file(dir.file("s_0003.png"), "not ours");
  EXPECT_THROW(writer->finish(), media::MediaError);
  writer.reset();
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"s_0003.png"});
  EXPECT_EQ(read_file(dir.file("s_0003.png")), "not ours");
}

}  // namespace
