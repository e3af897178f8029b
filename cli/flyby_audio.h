// The fly-by analysis of a clip's audio: the first channel of the clip the
// module would read (the chosen channel, or the input's own first), over a
// stretch of time, as plain samples for flyby/.
#pragma once

#include <string>
#include <vector>

#include "filter/host_interface.h"
#include "flyby/flyby_analysis.h"

namespace cli {

struct ClipSamples {
  std::vector<float> samples;  // full scale is ±1
  int rate = 0;
  double first_time_s = 0.0;   // of samples[0]
};

// Seconds from_s up to to_s (clipped to the audio). Throws RuntimeFailure
// when the clip has no audio.
ClipSamples read_clip_audio(const PClip& clip, IScriptEnvironment& env, double from_s, double to_s);

flyby::FlybyAnalysis analyse_clip_audio(const PClip& clip, IScriptEnvironment& env, double from_s, double to_s,
                                        double speed_of_sound);

// --ref-hz auto: the note at rest of the pass nearest the clip's middle, as
// the frequency the module's search should look at (the followed harmonic's,
// which is the strongest); throws RuntimeFailure when the audio holds no
// pass. `said` is the line that tells the user where it came from.
double automatic_reference_hz(const PClip& clip, IScriptEnvironment& env, const std::string& shown, std::string& said);

}  // namespace cli
