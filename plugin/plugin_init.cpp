/*
 * Registers the script functions with the host; C linkage and default visibility let it find the
 * entry point by name.
 */
#include "filter/host_interface.h"
#include "plugin/creation_functions.h"

extern "C" __attribute__((visibility("default"))) const char* AvisynthPluginInit2(IScriptEnvironment* env) {
  env->AddFunction("QuorvaneCalibrate", "c", plugin::Create_QuorvaneCalibrate, nullptr);
  // Clip, integer, then six groups of a string and six integers: 44 arguments.
  env->AddFunction("Quorvane", "cisiiiiiisiiiiiisiiiiiisiiiiiisiiiiiisiiiiii", plugin::Create_Quorvane, nullptr);
  env->AddFunction("Doppler", "ciii", plugin::Create_Doppler, nullptr);
  return "`Quorvane' sample plugin";
}
