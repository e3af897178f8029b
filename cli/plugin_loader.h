// The plugin module and the environment it registered its functions in.
// Clips made through the module must be released before this goes away
// (declare the LoadedPlugin before them).
#pragma once

#include <memory>
#include <string>

#include "host/module_loader.h"
#include "host/script_environment.h"

namespace cli {

struct LoadedPlugin {
  std::unique_ptr<host::ScriptEnvironment> env;
  std::unique_ptr<host::LoadedModule> module;
};

// Quorvane.so beside the running executable (found through /proc/self/exe),
// as in the build tree, else in ../lib/quorvane/ from it, where `make install`
// and the Debian package put it; the first when neither is there.
std::string default_plugin_path();

// Loads `path` (default_plugin_path() when empty). Throws RuntimeFailure.
LoadedPlugin load_plugin(const std::string& path);

}  // namespace cli
