// The work behind every subcommand that writes a clip:
//   render():     open INPUT, load the plugin, build the filter through the
//                 plugin's registry, then write_clip().
//   write_clip(): check the outputs, then pull frames and audio from the
//                 clip in order on this thread and hand them to the writer's
//                 encode thread; progress, interrupt, truncated input.
#pragma once

#include <functional>
#include <string>

#include "cli/common_options.h"
#include "filter/host_interface.h"
#include "host/script_environment.h"

namespace media {
class SourceClip;
}

namespace cli {

// Makes the clip to write from the source clip, calling the plugin's functions
// through env (env.invoke / env.evaluate).
using FilterBuilder = std::function<PClip(host::ScriptEnvironment& env, const PClip& source)>;

void render(const RenderOptions& options, const FilterBuilder& build);

// `input` names the file that must not be overwritten ("" for none);
// `source`, when given, tells where a truncated input really ends.
void write_clip(const PClip& clip, IScriptEnvironment& env, const OutputOptions& options, const std::string& input,
                media::SourceClip* source);

// The clip value a function returned, or RuntimeFailure naming the function.
PClip expect_clip(const AVSValue& value, const std::string& function);

}  // namespace cli
