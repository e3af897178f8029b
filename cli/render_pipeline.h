// The work behind every subcommand that runs a plugin function over an input:
// render() opens INPUT, loads the plugin, builds the filter through the
// plugin's registry, then writes it with write_clip() (clip_writer.h).
#pragma once

#include <functional>
#include <string>

#include "cli/audio_choice.h"
#include "cli/clip_writer.h"
#include "cli/common_options.h"
#include "filter/host_interface.h"
#include "host/script_environment.h"

namespace cli {

// Makes the clip to write from the source clip, calling the plugin's functions
// through env (env.invoke / env.evaluate).
using FilterBuilder = std::function<PClip(host::ScriptEnvironment& env, const PClip& source)>;

// What the function does with the audio: reads a pulse train (conditioned,
// found when not chosen, its decode reported) or a Doppler tone; `shows`
// names what stays empty without a train ("the gauges").
struct AudioPurpose {
  AudioUse use = AudioUse::pulse;
  std::string shows = "the overlay";
  // The command checks what it hands the module (argument_checks.h); `run`
  // leaves that to the module, whose messages answer the user's own call.
  bool command_checks = true;
};

// Told where the module's audio comes from before anything is built, for
// checks that need the train (a gauge on a channel the train lacks).
using RouteCheck = std::function<void(const AudioRoute&)>;

void render(const RenderOptions& options, const FilterBuilder& build, const AudioPurpose& purpose = {},
            const RouteCheck& check = {});

// The clip value a function returned, or RuntimeFailure naming the function.
PClip expect_clip(const AVSValue& value, const std::string& function);

}  // namespace cli
