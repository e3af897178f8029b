/*
 * Loads shared objects through host::LoadedModule::load and checks the description of a good one
 * and the exact error for bad ones. The two module paths come in as macros that must be string
 * literals, since one is joined to neighbouring literals in an expected message. Temporary files
 * and the current directory are put back by the tests that change them.
 */
#include "host/module_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/script_environment.h"

namespace {

// Turns the outcome into text. A load that succeeds gives "loaded", which matches none of the
// expected errors, so an unexpected success fails the comparison.
std::string load_error(const std::string& path) {
  host::ScriptEnvironment env;
  try {
    host::LoadedModule::load(path, &env);
  } catch (const AvisynthError& e) {
    return e.msg();
  }
  return "loaded";
}

TEST(ModuleLoader, MissingFile) {
  EXPECT_EQ(load_error("/nonexistent/dir/Quorvane.so"),
            "cannot load module \"/nonexistent/dir/Quorvane.so\": no such file");
  EXPECT_EQ(load_error(""), "cannot load module \"\": no such file");
}

TEST(ModuleLoader, FileThatIsNoModule) {
  // mkdtemp writes the unique name over the X characters, so this has to be a modifiable array and
  // not a pointer to a literal.
  char dir_template[] = "/tmp/host_tests_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir = dir_template;
  const std::string text_file = (dir / "notes.so").string();
  // The unnamed stream is closed at the end of the statement, so the text is in the file before
  // the load.
  std::ofstream(text_file) << "not a module\n";
  const std::string message = load_error(text_file);
  // rfind with position 0 tests for a prefix; the text after the parenthesis comes from the
  // system's loader and is not fixed here.
  EXPECT_EQ(message.rfind("cannot load module \"" + text_file + "\": not a loadable module (", 0), 0u) << message;
  EXPECT_NE(message.find("notes.so"), std::string::npos) << "the loader's reason is included: " << message;
  EXPECT_EQ(load_error(dir.string()), "cannot load module \"" + dir.string() + "\": not a regular file");
  std::filesystem::remove_all(dir);
}

TEST(ModuleLoader, ModuleWithoutEntryPoint) {
  EXPECT_EQ(load_error(QV_NO_ENTRY_MODULE_PATH),
            "module \"" QV_NO_ENTRY_MODULE_PATH "\" has no entry point AvisynthPluginInit2");
}

TEST(ModuleLoader, LoadsThePluginAndUnloadsIt) {
  for (int round = 0; round < 2; ++round) {  // a second load after dlclose works as the first
    host::ScriptEnvironment env;
    std::unique_ptr<host::LoadedModule> module = host::LoadedModule::load(QV_PLUGIN_PATH, &env);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->description(), "`Quorvane' sample plugin");
    EXPECT_EQ(module->path(), QV_PLUGIN_PATH);
    // The module is released while the environment it was loaded into still exists.
    module.reset();
  }
}

TEST(ModuleLoader, BareFileNameMeansTheCurrentDirectory) {
  const std::filesystem::path plugin = QV_PLUGIN_PATH;
  const std::filesystem::path here = std::filesystem::current_path();
  // The current directory belongs to the whole process. Errors are caught and kept as text so that
  // the restoring call below is reached before the result is checked.
  std::filesystem::current_path(plugin.parent_path());
  host::ScriptEnvironment env;
  std::string description;
  try {
    // The module lives only until the end of this statement, so the description is stored in a
    // string of its own.
    description = host::LoadedModule::load(plugin.filename().string(), &env)->description();
  } catch (const AvisynthError& e) {
    description = e.msg();
  }
  std::filesystem::current_path(here);
  EXPECT_EQ(description, "`Quorvane' sample plugin");
}

}  // namespace
