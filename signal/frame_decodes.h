// The decoder's reading of every analysed video frame of one channel, from
// the samples the module reads: each frame's pulse window, conditioned as the
// renders condition it. A run of frames depends only on the raw samples
// around it, so a clip can be cut into runs and the runs decoded on separate
// threads, each from its own copy of the raw samples, with the same result
// as one pass from the start.
#pragma once

#include <cstdint>
#include <span>

#include "base/audio_span.h"
#include "signal/channel_survey.h"
#include "signal/conditioning.h"
#include "signal/servo_ranges.h"

namespace sig {

struct FrameRate {
  int32_t num = 0;  // positive
  int32_t den = 1;
};

// The raw samples that decoding frames first..last reads, or a few more: the
// frames' pulse windows, widened to whole conditioning pieces and their
// context.
base::AudioSpan frames_raw_span(int32_t first, int32_t last, int32_t rate, FrameRate fps);

// Frames first..last (inclusive, first >= 1; frames before the pulse
// window's lead have no full window and are not analysed by the module) into out[0 .. last - first]. `raw` reads the
// unconditioned samples; it is asked only for samples inside
// frames_raw_span(first, last, ...). `known`: the channel's train as its
// survey saw it, `total_samples` where the signal ends (-1 unknown) and
// `coding`, which the conditioning uses as a render's does.
void decode_frames(const SampleReader& raw, int32_t rate, FrameRate fps, int32_t first, int32_t last,
                   std::span<FrameDecode> out, const TrainEvidence* known = nullptr, int64_t total_samples = -1,
                   Coding coding = Coding::lossless);

}  // namespace sig
