// write_clip(): pulls a clip's frames and audio in order on this thread and
// hands them to the writer's encode thread. The concerns around the loop each
// live in a file of their own: the output checks (output_checks.h), the
// writer's options (writer_options.h), the audio of one frame
// (frame_audio.h), the interrupt (interrupt.h), the progress line
// (progress.h) and what is said at the end (write_messages.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/frame_timeline.h"
#include "cli/common_options.h"
#include "filter/host_interface.h"
#include "media/writer.h"
#include "media/frame_origin.h"

namespace cli {

// The number of frames the input really holds once its reader met an early
// end (a truncated file), -1 while no such end is known. Asked after each
// frame; frames past it are not written.
using DecodedFrameCount = std::function<int()>;

// The source's picture behind frame n and its decoded samples, asked right
// after frame n; where the written frame still equals that picture, the
// samples go to the file as they are.
using FrameOrigins = std::function<media::FrameOrigin(int)>;

// Called after frame n was made (and the module analysed its audio), with
// the frame of the clip that made it (n itself at a constant rate).
using FrameDone = std::function<void(int n, int clip_frame)>;

// A variable-rate input: its frames are written at their own times, each
// made from the clip's frame that stands for it on the timeline's grid, and
// `making` is told the input frame first (cli/retimed_clip.h). Selections,
// truncation and the summary count the input's frames.
struct FrameTiming {
  std::shared_ptr<const base::FrameTimeline> timeline;
  std::function<void(int)> making;

  bool variable() const { return timeline && timeline->variable(); }
};

// Where the frames come from, beyond the clip itself. A clip of our own
// (synthetic) leaves all of it out; a render of an input fills in what it
// knows, by name.
struct ClipSource {
  std::string input;                       // the file that must not be overwritten; "" for none
  DecodedFrameCount decoded;               // where a truncated input really ends; none: it does not
  std::optional<media::KeptInput> kept;    // what the output keeps of the input file
  FrameOrigins origins;                    // the pictures untouched frames pass through from
  PClip audio;                             // the clip whose audio is written, when not the clip's own
  FrameDone frame_done;
  FrameTiming timing;
};

void write_clip(const PClip& clip, IScriptEnvironment& env, const OutputOptions& options,
                const ClipSource& source = {});

}  // namespace cli
