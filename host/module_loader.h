// Loading a plugin module by file name and running its entry point.
//
// Lifetime: the functions the module registered, the clips they made and the frames those clips hold all
// run code of the module. The owner releases every such clip (and stops calling those functions) before
// destroying the LoadedModule. Its destructor drops the loader's reference; the module itself stays mapped
// for the life of the process (see load()).
#pragma once

#include <memory>
#include <string>

#include "filter/host_interface.h"

namespace host {

class LoadedModule {
 public:
  // dlopen(path, RTLD_NOW | RTLD_LOCAL), then AvisynthPluginInit2(env); keeps the text it returns.
  // A path without a slash names a file in the current directory, never a library search.
  // Throws AvisynthError for a missing file, a file that is not a loadable module (with the loader's
  // reason), a module without the entry point, and whatever the entry point throws.
  static std::unique_ptr<LoadedModule> load(const std::string& path, IScriptEnvironment* env);

  const std::string& description() const { return description_; }
  const std::string& path() const { return path_; }

  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  ~LoadedModule();  // dlclose

 private:
  LoadedModule(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  void* handle_;
  std::string path_;
  std::string description_;
};

}  // namespace host
