// What the host calls when a script calls one of our functions.
#pragma once

#include "filter/host_interface.h"

namespace plugin {

AVSValue Create_QuorvaneCalibrate(AVSValue args, void* user_data, IScriptEnvironment* env);
AVSValue Create_Quorvane(AVSValue args, void* user_data, IScriptEnvironment* env);
AVSValue Create_Doppler(AVSValue args, void* user_data, IScriptEnvironment* env);

}  // namespace plugin
