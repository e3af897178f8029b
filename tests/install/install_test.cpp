// make install and make deb put the command, the module, the man page and the
// completion where they belong; the installed command finds its module with
// no --plugin and renders; make uninstall removes exactly those files.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

// Every file under `root`, as paths relative to it.
std::set<std::string> files_under(const std::string& root) {
  std::string out;
  // Links count as files, but directories do not, so an empty directory left behind is invisible
  // here. sed strips the leading "./" to make the paths comparable with the install list.
  fixture::run("cd " + quote(root) + " && find . -type f -o -type l | sed 's|^\\./||'", &out);
  std::set<std::string> files;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) files.insert(line);
  return files;
}

// The build's own list of installed files, one path per line, relative to the prefix. If it cannot
// be read the set is empty, and the comparisons with the installed tree fail.
std::set<std::string> install_list() {
  std::ifstream in(QV_BUILD_DIR "/install_files.txt");
  std::set<std::string> files;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) files.insert(line);
  return files;
}

// The installed command, run with no --plugin: its version names the module
// it found, and a one-frame render from a synthetic flight works.
void expect_it_runs(const std::string& command, const std::string& module, const TempDir& dir) {
  std::string version;
  // A failed ASSERT returns from this function only; the calling test carries on after it.
  ASSERT_EQ(fixture::run(quote(command) + " --version", &version), 0);
  EXPECT_NE(version.find("quorvane " QV_PROJECT_VERSION), std::string::npos) << version;
  // The newline pins the end of the path, so a longer path that merely starts like this one does
  // not pass.
  EXPECT_NE(version.find("module " + module + "\n"), std::string::npos) << version;
  EXPECT_EQ(version.find("not found"), std::string::npos) << version;
  const std::string flight = dir.file("flight.mkv"), frame = dir.file("frame.png");
  ASSERT_EQ(fixture::run(quote(command) + " synth --quiet -o " + quote(flight) + " --seconds 0.2 --size 64x48 2>&1"), 0);
  std::string said;
  EXPECT_EQ(fixture::run(quote(command) + " calibrate --quiet " + quote(flight) + " -o " + quote(frame) +
                             " --frames 3 2>&1",
                         &said),
            0)
      << said;
  // The synthetic flight is 64x48, so a width of 64 shows that the picture was really written, at
  // the flight's size.
  EXPECT_EQ(fixture::probe(frame, "v:0", "width"), "64");
}

TEST(Install, MakeInstallThenUninstallUnderDestdir) {
  if (QV_SANITIZED) GTEST_SKIP() << "the install is of the normal build";
  TempDir dir;
  const std::string root = dir.file("root"), prefix = "/opt/qv";
  std::string out;
  // DESTDIR goes in front of the prefix, so bin/quorvane lands in root/opt/qv/bin/quorvane and
  // nothing outside the temporary folder is touched.
  ASSERT_EQ(fixture::run("DESTDIR=" + quote(root) + " cmake --install " + quote(QV_BUILD_DIR) + " --prefix " + prefix +
                             " 2>&1",
                         &out),
            0)
      << out;
  const std::set<std::string> list = install_list();
  std::set<std::string> want;
  for (const std::string& f : list) want.insert("opt/qv/" + f);
  EXPECT_EQ(files_under(root), want);
  // The tree was compared with the build's list; here the list itself is compared with names
  // written out by hand. A newly installed file has to be added here as well.
  EXPECT_EQ(list, (std::set<std::string>{"bin/quorvane", "lib/quorvane/Quorvane.so", "share/man/man1/quorvane.1",
                                         "share/bash-completion/completions/quorvane"}));
  // The path is compared as text, so the "bin/.." has to stay: the command reports the module
  // relative to its own folder, without shortening the path.
  expect_it_runs(root + prefix + "/bin/quorvane", root + prefix + "/bin/../lib/quorvane/Quorvane.so", dir);

  // Something else of the user's in the same tree stays.
  fixture::run("mkdir -p " + quote(root + prefix + "/share/doc") + " && touch " + quote(root + prefix + "/share/doc/mine"));
  // The script gets the full root, DESTDIR and prefix together, since the list holds relative
  // paths.
  ASSERT_EQ(fixture::run(quote(QV_SOURCE_DIR "/scripts/uninstall") + " " + quote(root + prefix) + " " +
                             quote(QV_BUILD_DIR "/install_files.txt") + " >/dev/null"),
            0);
  EXPECT_EQ(files_under(root), (std::set<std::string>{"opt/qv/share/doc/mine"}));
  // files_under does not see empty directories, so the removal of the module's folder needs a
  // check of its own.
  EXPECT_FALSE(fixture::exists(root + prefix + "/lib/quorvane"));
}

TEST(Install, DebPackageDeclaresItsDependenciesAndRunsFromAScratchRoot) {
  if (QV_SANITIZED) GTEST_SKIP() << "the package is of the normal build";
  TempDir dir;
  std::string out;
  // cpack reads its configuration from the build folder, hence the cd; -B sends the package to the
  // temporary folder.
  ASSERT_EQ(fixture::run("cd " + quote(QV_BUILD_DIR) + " && cpack -G DEB -B " + quote(dir.file("package")) + " 2>&1",
                         &out),
            0)
      << out;
  std::string deb;
  fixture::run("ls " + quote(dir.file("package")) + "/*.deb", &deb);
  // ls prints one path per line and the first is taken. With no package the string stays empty and
  // the next assertion shows cpack's output.
  deb = deb.substr(0, deb.find('\n'));
  ASSERT_FALSE(deb.empty()) << out;

  std::string depends;
  fixture::run("dpkg-deb -f " + quote(deb) + " Depends", &depends);
  // These are searched as parts of the text, so a library package whose name goes on with a
  // version number still matches.
  for (const char* package : {"libavformat", "libavcodec", "libfreetype", "libfontconfig", "fonts-liberation2", "libc6"})
    EXPECT_NE(depends.find(package), std::string::npos) << package << " not in Depends: " << depends;

  const std::string root = dir.file("root");
  // dpkg -x just unpacks the files: it needs no root rights, runs no package scripts and leaves
  // the system's package database alone.
  ASSERT_EQ(fixture::run("dpkg -x " + quote(deb) + " " + quote(root)), 0);
  std::set<std::string> want;
  // The package installs under /usr, unlike the /opt/qv of the test above.
  for (const std::string& f : install_list()) want.insert("usr/" + f);
  EXPECT_EQ(files_under(root), want);
  expect_it_runs(root + "/usr/bin/quorvane", root + "/usr/bin/../lib/quorvane/Quorvane.so", dir);
}

}  // namespace
