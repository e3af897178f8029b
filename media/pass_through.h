// Untouched pixels pass through: the encoder's picture is made of the
// input's own decoded samples in every chroma block where the module changed
// nothing, and of the usual conversion of the module's picture in the blocks
// it changed. Where the output's pixel format is the input's, what the
// overlay does not cover is then the source bit for bit, at its own depth.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "colour/changed_blocks.h"
#include "filter/host_interface.h"
#include "media/ffmpeg_helpers.h"
#include "media/frame_origin.h"
#include "media/parallel_bands.h"

namespace media {

// What the writer makes of one frame before it is queued: the encoder's
// picture, in the decoded picture's format. Empty when the frame is to be
// converted whole instead.
struct PassThrough {
  Frame picture;
  int changed = 0;  // how many blocks the module changed
  // For formats whose conversion cannot be cut into runs: the module's
  // picture and the runs of changed blocks, still to be converted into
  // `picture` (on the encode thread). Empty otherwise.
  PVideoFrame pending;
  std::vector<colour::BlockRun> pending_runs;

  explicit operator bool() const { return picture != nullptr; }
};

// True when pictures of `format` can pass through at all: planar YUV (or
// grey), in memory. The decoded pictures of any other format need not be
// kept beside their RGB32 frames.
bool format_passes_through(AVPixelFormat format);

// True when `decoded` can stand in for a picture of `format` at width x
// height: the same planar YUV format and size, and the same range (a full
// range picture among limited range conversions would be wrong).
bool can_pass_through(const AVFrame* decoded, AVPixelFormat format, int width, int height, bool full_range);

// The pictures behind one frame: the module's RGB32 picture and the one it
// was given (both bottom line first, the same size as the decoded one), and
// the decoded picture the given one was converted from.
struct PassThroughInput {
  const uint8_t* module;
  int module_pitch;
  const uint8_t* given;
  int given_pitch;
  const AVFrame* decoded;
  // Where the two RGB32 pictures can differ at all (frame_origin.h); the
  // blocks it does not reach are taken as unchanged without a look.
  std::optional<FrameOrigin::Area> differs_within = std::nullopt;
};

// Converts the module's picture into the output over one run of changed
// blocks. Called from the band threads at once, for runs that never overlap.
using RunConverter = std::function<void(const colour::BlockRun&)>;

// Fills `out` (the decoded picture's format and size) in one pass per block
// row, over a band pool (the process's): compares the module's picture with the
// given one, copies the decoded samples of every unchanged block and
// converts each run of changed ones with `convert`; with no `convert` the
// changed blocks are left for the caller. `changed` gets the flags.
void assemble_pass_through(const PassThroughInput& in, AVFrame* out, colour::ChangedBlocks& changed,
                           const RunConverter& convert, ParallelBands& bands = ParallelBands::shared());

// Copies one run of blocks from `from` into `to`, every plane; both pictures
// share a planar format and size.
void copy_run(const AVFrame* from, AVFrame* to, const colour::BlockRun& run);

}  // namespace media
