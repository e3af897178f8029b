/*
 * Finds the module file relative to the executable and loads it into a new script environment.
 */
#include "cli/plugin_loader.h"

#include <unistd.h>

#include <climits>

#include "cli/command_errors.h"

namespace cli {

std::string default_plugin_path() {
  char exe[PATH_MAX + 1] = {};
  ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
  if (n <= 0) return "./Quorvane.so";
  // readlink() does not terminate what it writes, so the length comes from its result.
  std::string path(exe, static_cast<size_t>(n));
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  const std::string beside = folder + "Quorvane.so", installed = folder + "../lib/quorvane/Quorvane.so";
  if (access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0) return installed;
  return beside;
}

LoadedPlugin load_plugin(const std::string& path) {
  const std::string file = path.empty() ? default_plugin_path() : path;
  LoadedPlugin plugin;
  // The environment comes first because load() is given a pointer to it; as the earlier member it
  // is also destroyed last.
  plugin.env = std::make_unique<host::ScriptEnvironment>();
  try {
    plugin.module = host::LoadedModule::load(file, plugin.env.get());
  } catch (const AvisynthError& e) {
    throw RuntimeFailure(std::string("cannot load the plugin: ") + e.what() + "; give its path with --plugin");
  }
  return plugin;
}

}  // namespace cli
