#include "host/module_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace host {
namespace {

using InitFunc = const char* (*)(IScriptEnvironment*);

std::string loader_error() {
  const char* e = dlerror();
  return e ? e : "unknown reason";
}

}  // namespace

std::unique_ptr<LoadedModule> LoadedModule::load(const std::string& path, IScriptEnvironment* env) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    throw AvisynthError("cannot load module \"" + path + "\": no such file");
  }
  if (!S_ISREG(st.st_mode)) throw AvisynthError("cannot load module \"" + path + "\": not a regular file");
  // Without a slash dlopen would search the library path instead of opening this file.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  dlerror();
  // RTLD_NODELETE: the libraries a module brings in (fontconfig) keep
  // process-wide state that does not survive being unmapped, so a module
  // stays mapped once loaded; dlclose only drops our reference.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    throw AvisynthError("cannot load module \"" + path + "\": not a loadable module (" + loader_error() + ")");
  }
  std::unique_ptr<LoadedModule> module(new LoadedModule(handle, path));
  dlerror();
  void* entry = dlsym(handle, "AvisynthPluginInit2");
  if (entry == nullptr) {
    throw AvisynthError("module \"" + path + "\" has no entry point AvisynthPluginInit2");
  }
  // The entry point's address comes back as data; POSIX guarantees the round trip to a function pointer.
  InitFunc init = reinterpret_cast<InitFunc>(entry);
  const char* text = nullptr;
  try {
    text = init(env);
  } catch (...) {
    // It may have registered functions before failing; they must stay callable, so the module stays loaded.
    module->handle_ = nullptr;
    throw;
  }
  module->description_ = text ? text : "";
  return module;
}

LoadedModule::~LoadedModule() {
  if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace host
