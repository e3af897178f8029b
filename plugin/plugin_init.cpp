#include "filter/host_interface.h"
#include "plugin/creation_functions.h"

extern "C" __attribute__((visibility("default"))) const char* AvisynthPluginInit2(IScriptEnvironment* env) {
  env->AddFunction("QuorvaneCalibrate", "c", Create_QuorvaneCalibrate, nullptr);
  env->AddFunction("Quorvane", "cisiiiiiisiiiiiisiiiiiisiiiiiisiiiiiisiiiiii", Create_Quorvane, nullptr);
  env->AddFunction("Doppler", "ciii", Create_Doppler, nullptr);
  return "`Quorvane' sample plugin";
}
