#include "filter/host_interface.h"
// placeholder
extern "C" __attribute__((visibility("default"))) const char* AvisynthPluginInit2(IScriptEnvironment*) { return "`Quorvane' sample plugin"; }
