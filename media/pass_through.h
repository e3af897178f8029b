// Untouched pixels pass through: the encoder's picture is made of the
// input's own decoded samples in every chroma block where the module changed
// nothing, and of the usual conversion of the module's picture in the blocks
// it changed. Where the output's pixel format is the input's, what the
// overlay does not cover is then the source bit for bit, at its own depth.
#pragma once

#include <functional>
#include <memory>

#include "media/changed_blocks.h"
#include "media/ffmpeg_helpers.h"

namespace media {

// What the writer learns of one frame before it is encoded: the decoded
// picture and which of its blocks the module changed. Empty (no decoded
// picture) when the frame is to be converted whole.
struct PassThrough {
  std::shared_ptr<const AVFrame> decoded;
  ChangedBlocks changed;

  explicit operator bool() const { return decoded != nullptr; }
};

// True when `decoded` can stand in for a picture of `format` at width x
// height: the same planar YUV format and size, and the same range (a full
// range picture among limited range conversions would be wrong).
bool can_pass_through(const AVFrame* decoded, AVPixelFormat format, int width, int height, bool full_range);

// Converts the module's picture into `out` over one run of blocks.
using RunConverter = std::function<void(const BlockRun&)>;

// Fills `out` (same format and size as the decoded picture) with the decoded
// samples, then converts the changed runs over them.
void assemble_picture(const PassThrough& pass, AVFrame* out, const RunConverter& convert);

// Copies one run of blocks from `from` into `to`, every plane; both pictures
// share a planar format and size.
void copy_run(const AVFrame* from, AVFrame* to, const BlockRun& run);

}  // namespace media
